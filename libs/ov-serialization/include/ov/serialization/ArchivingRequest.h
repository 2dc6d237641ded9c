#pragma once

#include <ov/base/Demangle.h>
#include <ov/serialization/Exceptions.h>
#include <ov/serialization/Export.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace ov::serialization {

/// Type indices that start an object in pointer form.
namespace typeIndex {
/// A null pointer (read only; writers write the isNull flag instead).
inline constexpr std::uint64_t null = 0;
/// The first index a strategy hands out.
inline constexpr std::uint64_t first = 1;
/// The object is of its declared type and follows with that type's size.
inline constexpr std::uint64_t declaredType = 0xFFFFFFFFFFFFFFFF;
} // namespace typeIndex

/// What a writer asks a strategy to write: an object seen through its
/// declared type.
struct ArchivingRequest {
    /// The declared type of the pointer or reference.
    const std::type_info& staticType;
    /// The most-derived class of the object.
    const std::type_info& dynamicType;
    /// The object's address as a pointer to its declared type.
    const void* object;
};

/// What a reader asks a strategy to create: the object stored under a type
/// index, handed back as a pointer to the requested (declared) type.
class UnarchivingRequest {
public:
    /// The kind of pointer the reader's target is.
    enum class ResultKind { shared, unique };

    UnarchivingRequest(
        std::uint64_t typeIndex, const std::type_info& requestedType, ResultKind kind)
        : m_typeIndex(typeIndex)
        , m_requestedType(requestedType)
        , m_kind(kind)
    {
    }

    std::uint64_t getTypeIndex() const noexcept { return m_typeIndex; }
    const std::type_info& getRequestedType() const noexcept { return m_requestedType; }
    ResultKind getResultKind() const noexcept { return m_kind; }
    bool hasResult() const noexcept { return m_resultType != nullptr; }

    /// Takes over a completely read object as a pointer to its `R` part, in
    /// the kind the reader asked for. A shared result links the weak
    /// self-reference of classes that derive from enable_shared_from_this;
    /// a unique result destroys the object through `R`.
    template <typename R, typename T> void setResult(std::unique_ptr<T> object)
    {
        static_assert(std::is_base_of_v<R, T> && !std::is_const_v<R>);
        static_assert(std::is_same_v<R, T> || std::has_virtual_destructor_v<R>,
            "a unique result is destroyed through the requested type");
        if (m_kind == ResultKind::shared) {
            std::shared_ptr<T> owner(std::move(object));
            R* part = owner.get();
            m_shared = std::shared_ptr<void>(owner, part);
        } else {
            R* part = object.release();
            m_unique = UniqueResult(part, [](void* p) { delete static_cast<R*>(p); });
        }
        m_resultType = &typeid(R);
    }

    /// Moves the result into `target`, a shared or unique pointer to S.
    /// Throws wrong_type when the result is not held as an S.
    template <typename S> void takeResult(std::shared_ptr<S>& target)
    {
        requireResultOf<S>();
        S* object = static_cast<S*>(m_shared.get());
        target = std::shared_ptr<S>(std::move(m_shared), object);
        m_resultType = nullptr;
    }
    template <typename S> void takeResult(std::unique_ptr<S>& target)
    {
        requireResultOf<S>();
        target.reset(static_cast<S*>(m_unique.release()));
        m_resultType = nullptr;
    }

    /// The kind of result a target pointer takes.
    template <typename Pointer> static constexpr ResultKind resultKindOf()
    {
        if constexpr (requires(Pointer p) { p.use_count(); })
            return ResultKind::shared;
        else
            return ResultKind::unique;
    }

private:
    using UniqueResult = std::unique_ptr<void, void (*)(void*)>;

    template <typename S> void requireResultOf() const
    {
        const std::type_info& held = m_resultType ? *m_resultType : typeid(void);
        if (held != typeid(S))
            throw wrong_type("Type mismatch: requesting type '" + ov::typeName<S>()
                + "', while holding '" + ov::demangle(held) + "'.");
    }

    std::uint64_t m_typeIndex;
    const std::type_info& m_requestedType;
    ResultKind m_kind;
    const std::type_info* m_resultType = nullptr;
    std::shared_ptr<void> m_shared;
    UniqueResult m_unique { nullptr, nullptr };
};

} // namespace ov::serialization
