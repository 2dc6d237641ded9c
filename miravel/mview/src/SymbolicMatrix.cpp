/*
 * Builds shader source that rotates spherical harmonic lighting and sums it against a BRDF, by
 * multiplying matrices whose entries are pieces of text. Symbol gives Eigen a scalar whose sum and
 * product join expressions, and SymbolicMatrix wraps an Eigen matrix of them.
 * generateSHEvaluationFunction multiplies symbolic z rotations with numeric quarter turns, which
 * come from a cache shared by the process and guarded by a mutex. Zero and one are recognised by
 * exact text, and this is what keeps the generated expressions short.
 */
#include <miravel/mview/SphericalHarmonics.h>
#include <miravel/mview/SymbolicMatrix.h>

#include <ov/base/NumberText.h>

#include <Eigen/Core>

#include <map>
#include <mutex>
#include <sstream>

namespace MIRAVEL::mview {

namespace {

// A function-local static is built on first use, so the text is ready whenever another static
// object asks for it.
const std::string& zero()
{
    static const std::string text = ov::printNumber(0);
    return text;
}
const std::string& one()
{
    static const std::string text = ov::printNumber(1);
    return text;
}

/// The scalar type Eigen computes with: a text whose + and * are the
/// symbolic algebra.
struct Symbol {
    std::string text;

    Symbol()
        : text(zero())
    {
    }
    Symbol(std::string value)
        : text(std::move(value))
    {
    }
    // Eigen makes its zero and one from numbers.
    Symbol(int value)
        : text(value == 1 ? one() : zero())
    {
    }

    Symbol& operator+=(const Symbol& other)
    {
        symbolicAddAssign(text, other.text);
        return *this;
    }
    Symbol& operator*=(const Symbol& other)
    {
        symbolicMultiplyAssign(text, other.text);
        return *this;
    }
    // Zero and one operands give back an operand instead of a new text:
    // most entries of the rotation matrices are zero.
    friend Symbol operator+(const Symbol& a, const Symbol& b)
    {
        if (isSymbolicZero(b.text))
            return a;
        if (isSymbolicZero(a.text))
            return b;
        // A sum gets no parentheses of its own; the product adds them around its operands, so a+b
        // times c becomes (a+b)*(c).
        Symbol sum;
        sum.text.reserve(a.text.size() + 1 + b.text.size());
        sum.text = a.text;
        sum.text += "+";
        sum.text += b.text;
        return sum;
    }
    friend Symbol operator*(const Symbol& a, const Symbol& b)
    {
        if (isSymbolicOne(b.text) || isSymbolicZero(a.text))
            return a;
        if (isSymbolicZero(b.text))
            return Symbol();
        if (isSymbolicOne(a.text))
            return b;
        Symbol product;
        // The 5 extra characters are the opening bracket, the three in the middle and the closing
        // one.
        product.text.reserve(a.text.size() + b.text.size() + 5);
        product.text = "(";
        product.text += a.text;
        product.text += ")*(";
        product.text += b.text;
        product.text += ")";
        return product;
    }
};

} // namespace

} // namespace MIRAVEL::mview

namespace Eigen {
// Has to be visible before the first Eigen matrix of Symbol is instantiated in Storage, which is
// why the namespace is closed and reopened around it.
template <> struct NumTraits<MIRAVEL::mview::Symbol> : GenericNumTraits<MIRAVEL::mview::Symbol> {
    using Real = MIRAVEL::mview::Symbol;
    using NonInteger = MIRAVEL::mview::Symbol;
    using Nested = MIRAVEL::mview::Symbol;
    using Literal = MIRAVEL::mview::Symbol;
    enum {
        IsComplex = 0,
        IsInteger = 0,
        IsSigned = 1,
        // Makes Eigen construct and destroy the elements; the strings inside could not live in raw
        // memory.
        RequireInitialization = 1,
        ReadCost = 1,
        AddCost = 1,
        MulCost = 1
    };
};
} // namespace Eigen

namespace MIRAVEL::mview {

// Same rules as Symbol's +, but in place. A negative term is simply appended, giving text such as
// c1.x+-s1.x, which is still a valid expression.
void symbolicAddAssign(std::string& a, const std::string& b)
{
    if (isSymbolicZero(b))
        return;
    if (isSymbolicZero(a)) {
        a = b;
        return;
    }
    a += "+";
    a += b;
}

// The tests run before any text is joined: a zero on either side gives zero and a one gives the
// other operand. Otherwise both sides are bracketed.
void symbolicMultiplyAssign(std::string& a, const std::string& b)
{
    if (isSymbolicOne(b) || isSymbolicZero(a))
        return;
    if (isSymbolicZero(b)) {
        a = zero();
        return;
    }
    if (isSymbolicOne(a)) {
        a = b;
        return;
    }
    a = "(" + a + ")*(" + b + ")";
}

std::string symbolicSum(const std::string& a, const std::string& b)
{
    std::string result = a;
    symbolicAddAssign(result, b);
    return result;
}

std::string symbolicProduct(const std::string& a, const std::string& b)
{
    std::string result = a;
    symbolicMultiplyAssign(result, b);
    return result;
}

// Compares spelling, not value: an expression that works out to zero, such as a+-a, is not
// recognised.
bool isSymbolicZero(const std::string& a)
{
    return a == zero();
}
bool isSymbolicOne(const std::string& a)
{
    return a == one();
}

// Defined here so that users of SymbolicMatrix need neither Eigen nor Symbol.
struct SymbolicMatrix::Storage {
    Eigen::Matrix<Symbol, Eigen::Dynamic, Eigen::Dynamic> matrix;
};

SymbolicMatrix::SymbolicMatrix(int rows, int columns)
    : m_storage(std::make_unique<Storage>())
{
    m_storage->matrix.resize(rows, columns);
    m_storage->matrix.fill(Symbol());
}

// Defaulted where Storage is complete, as unique_ptr needs in order to delete it.
SymbolicMatrix::~SymbolicMatrix() = default;

// Copies the storage itself, so changing one matrix leaves the other as it was.
SymbolicMatrix::SymbolicMatrix(const SymbolicMatrix& other)
    : m_storage(std::make_unique<Storage>(*other.m_storage))
{
}

SymbolicMatrix& SymbolicMatrix::operator=(const SymbolicMatrix& other)
{
    *m_storage = *other.m_storage;
    return *this;
}

int SymbolicMatrix::rows() const
{
    return static_cast<int>(m_storage->matrix.rows());
}
int SymbolicMatrix::columns() const
{
    return static_cast<int>(m_storage->matrix.cols());
}

std::string& SymbolicMatrix::operator()(int row, int column)
{
    return m_storage->matrix(row, column).text;
}

const std::string& SymbolicMatrix::operator()(int row, int column) const
{
    return m_storage->matrix(row, column).text;
}

SymbolicMatrix SymbolicMatrix::operator*(const SymbolicMatrix& other) const
{
    SymbolicMatrix product(rows(), other.columns());
    // The coefficient-wise product: every entry a sum of products, in the
    // scalar's own algebra.
    product.m_storage->matrix = m_storage->matrix.lazyProduct(other.m_storage->matrix);
    return product;
}

// Returns a copy; changes to it reach the original through setDiagonalBlock. The range start to
// start + size must lie inside the matrix.
SymbolicMatrix SymbolicMatrix::diagonalBlock(int start, int size) const
{
    SymbolicMatrix block(size, size);
    block.m_storage->matrix = m_storage->matrix.block(start, start, size, size);
    return block;
}

void SymbolicMatrix::setDiagonalBlock(int start, const SymbolicMatrix& block)
{
    m_storage->matrix.block(start, start, block.rows(), block.columns()) = block.m_storage->matrix;
}

// Writes a rotation about z as names instead of numbers. It needs a matrix of at least bands *
// bands rows and columns. In band 1 the centre k is 2, so suffix .x puts c1.x at (1, 1) and (3,
// 3), s1.x at (1, 3) and -s1.x at (3, 1). Orders m and -m mix just with each other.
void symbolicShZRotation(int bands, SymbolicMatrix& matrix, const std::string& suffix)
{
    for (int row = 0; row < matrix.rows(); ++row)
        for (int column = 0; column < matrix.columns(); ++column)
            matrix(row, column) = zero();
    matrix(0, 0) = one();
    for (int l = 1; l < bands; ++l) {
        const int k = l * l + l;
        matrix(k, k) = one();
        for (int m = 1; m <= l; ++m) {
            const std::string number = ov::printNumber(static_cast<std::uint64_t>(m));
            matrix(k + m, k + m) = "c" + number + suffix;
            matrix(k - m, k - m) = "c" + number + suffix;
            matrix(k - m, k + m) = "s" + number + suffix;
            matrix(k + m, k - m) = "-s" + number + suffix;
        }
    }
}

namespace {

/// The printed quarter-turn matrices of one band count.
struct QuarterTurns {
    SymbolicMatrix plus90;
    SymbolicMatrix minus90;
};

// The quadrature behind the matrices costs far more than the symbolic
// products; it depends on the band count only, so every program build
// after the first of a band count reuses it.
const QuarterTurns& quarterTurnsOf(int bands)
{
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<QuarterTurns>> cache;
    // Held during the computation too, so two threads asking for the same band count do not both
    // run the quadrature.
    std::lock_guard<std::mutex> lock(mutex);
    // If the work below throws, the entry stays null and the next call tries again.
    std::unique_ptr<QuarterTurns>& entry = cache[bands];
    if (!entry) {
        const int n = bands * bands;
        // 256 samples per angle make 65536 directions, integrated in double.
        const SphericalHarmonics<double> harmonics(bands, 256);
        Eigen::MatrixXd plus90, minus90;
        harmonics.buildRotationMatrix(plus90, harmonics.getRotationXPlus90());
        harmonics.buildRotationMatrix(minus90, harmonics.getRotationXMinus90());
        auto turns = std::make_unique<QuarterTurns>(
            QuarterTurns { SymbolicMatrix(n, n), SymbolicMatrix(n, n) });
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // Rounding to four decimals turns the quadrature's tiny leftovers into plain
                // zeros, which the symbolic product can then drop.
                turns->plus90(i, j) = formatShaderNumber(plus90(i, j));
                turns->minus90(i, j) = formatShaderNumber(minus90(i, j));
            }
        entry = std::move(turns);
    }
    // The reference outlives the lock: entries are not replaced once filled, and the map does not
    // move the objects they point to.
    return *entry;
}

} // namespace

// The generated function takes BRDF and Light arrays of bands * bands values and a frame t, b, n.
// The surrounding shader has to supply computeEulers, and type must be constructible from one
// float, as float and vec3 are.
std::string generateSHEvaluationFunction(
    int bands, const std::string& name, const std::string& type)
{
    const int n = bands * bands;
    const QuarterTurns& turns = quarterTurnsOf(bands);
    const SymbolicMatrix& A = turns.plus90;
    const SymbolicMatrix& B = turns.minus90;
    SymbolicMatrix Zx(n, n), Zy(n, n), Zz(n, n);
    symbolicShZRotation(bands, Zx, ".x");
    symbolicShZRotation(bands, Zy, ".y");
    symbolicShZRotation(bands, Zz, ".z");
    // Every factor keeps the bands apart (block diagonal, one block of
    // 2l + 1 rows per band l), so the product is formed band by band.
    SymbolicMatrix R(n, n);
    // Multiplies from the right: x rotation, A, y rotation, B, z rotation. Band 2 starts at index
    // 4 and has size 5.
    for (int l = 0; l < bands; ++l) {
        const int start = l * l;
        const int size = 2 * l + 1;
        R.setDiagonalBlock(start,
            Zz.diagonalBlock(start, size)
                * (B.diagonalBlock(start, size)
                    * (Zy.diagonalBlock(start, size)
                        * (A.diagonalBlock(start, size) * Zx.diagonalBlock(start, size)))));
    }

    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << type << " " << name << "(" << type << " BRDF[" << n << "], " << type << " Light[" << n
        << "], vec3 t, vec3 b, vec3 n)\n{\n";
    out << "\t" << type << " sum = " << type << "(0.0);\n";
    out << "\tvec3 eulers = computeEulers(t,b,n);\n";
    // Declares the names symbolicShZRotation wrote into the matrices: the text c2.y reads the y
    // component of the vector c2 declared here. The .0 makes the factor a float literal.
    for (int i = 1; i < bands; ++i) {
        out << "\tvec3 c" << i << " = cos(-" << i << ".0*eulers);\n";
        out << "\tvec3 s" << i << " = sin(-" << i << ".0*eulers);\n";
    }
    for (int i = 0; i < n; ++i) {
        out << "\tsum += (";
        bool first = true;
        for (int j = 0; j < n; ++j) {
            // Zero entries would add nothing but shader work. The flag first, not j, decides about
            // the plus sign, because the leading columns may be the skipped ones.
            if (isSymbolicZero(R(i, j)))
                continue;
            if (!first)
                out << "\n\t\t+ ";
            first = false;
            out << "(" << R(i, j) << ")*BRDF[" << j << "]";
        }
        out << ")*Light[" << i << "];\n";
    }
    out << "\treturn sum;\n}\n\n";
    return out.str();
}

} // namespace MIRAVEL::mview
