// The code maps between table descriptions and table objects. They are not
// exact inverses: stored descriptions rely on these exact codes.

#include <kelvane/Core/Common/TablesAPI/TableStruct.h>

namespace kelvane {

// Spaces 6 to 10 all become kind 9, so the way back needs the channel count to tell them apart. A
// code outside 0 to 12 gives 0.
int outputKindOf(int outputColorSpace)
{
    switch (outputColorSpace) {
    case 0:
        return 1;
    case 1:
        return 3;
    case 2:
        return 4;
    case 3:
        return 10;
    case 4:
        return 12;
    case 5:
        return 6;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        return 9;
    case 11:
        return 13;
    case 12:
        return 7;
    default:
        return 0;
    }
}

// Spaces without a case of their own, such as 1, 2, 6 and 7, share kind 13.
int inputKindOf(int inputColorSpace)
{
    switch (inputColorSpace) {
    case 0:
        return 0;
    case 4:
        return 1;
    case 5:
        return 2;
    case 8:
        return 3;
    case 10:
    case 11:
        return 6;
    default:
        return 13;
    }
}

// The class kind decides first, and the axis count matters only for kinds not listed: kind 2 gives
// 1 whatever numDim is, while an unlisted kind with four axes gives 8.
int inputColorSpaceOf(int classKind, int numDim)
{
    switch (classKind) {
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 4;
    case 9:
        return 5;
    case 11:
        return 8;
    default:
        break;
    }
    switch (numDim) {
    case 3:
        return 4;
    case 4:
        return 8;
    case 5:
        return 9;
    case 6:
        return 10;
    case 7:
        return 12;
    case 8:
        return 13;
    case 9:
        return 14;
    case 10:
        return 15;
    default:
        return 1;
    }
}

int outputColorSpaceOf(int outputKind, int numChannels)
{
    switch (outputKind) {
    case 3:
        return 1;
    case 4:
        return 2;
    case 6:
        return 5;
    case 7:
        return 12;
    case 8:
        return 8;
    case 9:
        // Six channels lead back to 7, but space 8 does not survive the round trip: it becomes
        // kind 9 and returns as 6, 7, 9, 10 or 3. Only kind 8 yields 8, and outputKindOf never
        // produces that kind.
        switch (numChannels) {
        case 5:
            return 6;
        case 6:
            return 7;
        case 7:
            return 9;
        case 8:
            return 10;
        default:
            return 3;
        }
    case 10:
        return 3;
    case 12:
        return 4;
    case 13:
        return 11;
    default:
        return 0;
    }
}

} // namespace kelvane
