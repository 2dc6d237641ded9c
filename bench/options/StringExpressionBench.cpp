// Evaluates "$v0$ $v1$ ... $v<n-1>$" where each value names the next variable
// twice, so the result holds 2^n - 1 letters, for n = 14, 18 and 22. Prints
// the seconds per evaluation, the nanoseconds per character of the result
// (flat when the evaluation is linear in its texts) and the ratio to building
// a text of the result's length.
//
//   options-bench [repetitions, default 5]

#include "BenchTiming.h"

#include <ov/options/StringExpressionOption.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class Expression final : public ov::options::StringExpressionOption {
public:
    ov::LocalizableString getName() const override { return ov::LocalizableString(L"N"); }
    ov::LocalizableString getGroup() const override { return ov::LocalizableString(L"G"); }
    ov::options::OptionPtr clone() const override
    {
        return ov::make_not_null_shared<Expression>(*this);
    }
};

volatile std::size_t sink = 0;

} // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const Expression option;
    for (const int count : { 14, 18, 22 }) {
        std::wstring text;
        ov::options::StringExpressionOption::VariableValues values;
        auto variable
            = [&](int i) { return option.getStringAsVariable(L"v" + std::to_wstring(i)); };
        for (int i = 0; i < count; ++i) {
            text += variable(i) + L" ";
            values[L"v" + std::to_wstring(i)]
                = i + 1 < count ? variable(i + 1) + variable(i + 1) : L"x";
        }
        std::size_t length = 0;
        const double seconds = ov::bench::bestSeconds(repetitions, [&] {
            length = option.evaluateWithVariableValues(text, values).size();
            sink = sink + length;
        });
        const double floorSeconds = ov::bench::bestSeconds(repetitions, [&] {
            std::wstring copy(length, L'x');
            sink = sink + copy.size();
        });
        std::printf("%2d variables, %3zu-character text: result %9zu characters, %8.4f s, "
                    "%6.2f ns per character, ratio to filling a text of that length %6.1f\n",
            count, text.size(), length, seconds, 1e9 * seconds / double(length),
            seconds / floorSeconds);
    }
    return 0;
}
