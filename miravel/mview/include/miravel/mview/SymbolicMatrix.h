#pragma once

#include <memory>
#include <string>

namespace MIRAVEL::mview {

/// Symbolic scalars are GLSL expression texts; exactly "0" and "1" are the
/// symbolic zero and one, which the algebra drops from sums and products.

/// a := a + b ("0" terms vanish; no parentheses, no blanks).
void symbolicAddAssign(std::string& a, const std::string& b);
/// a := a * b ("1" factors vanish, "0" absorbs, else "(a)*(b)").
void symbolicMultiplyAssign(std::string& a, const std::string& b);
std::string symbolicSum(const std::string& a, const std::string& b);
std::string symbolicProduct(const std::string& a, const std::string& b);
bool isSymbolicZero(const std::string& a);
bool isSymbolicOne(const std::string& a);

/// A dense matrix of symbolic scalars, sized at run time. The storage and
/// the product kernel are Eigen's over the text scalar, kept in one
/// translation unit.
class SymbolicMatrix {
public:
    /// A rows x columns matrix of "0".
    SymbolicMatrix(int rows, int columns);
    ~SymbolicMatrix();
    SymbolicMatrix(const SymbolicMatrix& other);
    SymbolicMatrix& operator=(const SymbolicMatrix& other);

    int rows() const;
    int columns() const;
    std::string& operator()(int row, int column);
    const std::string& operator()(int row, int column) const;
    /// The product this * other with the symbolic algebra.
    SymbolicMatrix operator*(const SymbolicMatrix& other) const;
    /// The square block of `size` rows and columns from (start, start).
    SymbolicMatrix diagonalBlock(int start, int size) const;
    /// Writes `block` at (start, start).
    void setDiagonalBlock(int start, const SymbolicMatrix& block);

private:
    struct Storage;
    std::unique_ptr<Storage> m_storage;
};

/// The real-SH rotation about z for `bands` bands into `matrix` (sized
/// bands^2 square): entries "c<m><suffix>", "s<m><suffix>" and
/// "-s<m><suffix>" name the GLSL variables of the angle's multiples.
void symbolicShZRotation(int bands, SymbolicMatrix& matrix, const std::string& suffix);

/// The GLSL function `type name(type BRDF[n], type Light[n], vec3 t, vec3 b,
/// vec3 n)` (n = bands^2) that rotates the material's SH coefficients by
/// the Euler angles of the frame (t, b, n) and dots them with the light's.
std::string generateSHEvaluationFunction(
    int bands, const std::string& name, const std::string& type);

} // namespace MIRAVEL::mview
