/*
 * Builds runtime descriptions of C++ types so that text and JSON can name their fields and
 * operations. TypeRegistry::add makes a TypeDesc, works out its callback mask and factory from T
 * at compile time, then passes a TypeInfo builder to T::describe, which appends fields, static
 * fields, operations and a base. Each field pairs an access object, which finds the value's
 * storage, with a codec picked by codecOf, which reads, prints and copies it. Because describe can
 * itself look up or register other types through base, add holds no lock while it runs.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json_fwd.hpp>

#include "platform/core/Ref.h"

namespace platform {

class Component;
class Gui;
class Node;
class SceneObject;
class TypeDesc;
class Template;
class TypeRegistry;
struct Collision;
struct ControllerColliderHit;
class Collider;

/// Which lifecycle calls a component type overrides; the frame skips the others.
enum CallbackBits : std::uint32_t {
    kCbAwake = 1u << 0,
    kCbOnEnable = 1u << 1,
    kCbStart = 1u << 2,
    kCbUpdate = 1u << 3,
    kCbLateUpdate = 1u << 4,
    kCbFixedUpdate = 1u << 5,
    kCbOnGui = 1u << 6,
    kCbOnDisable = 1u << 7,
    kCbOnDestroy = 1u << 8,
    // One bit stands for seven calls: the three collision calls, the three trigger calls and the
    // controller hit. Overriding a single one sets it.
    kCbContacts = 1u << 9,
};

/// Resolves what a field value in a file or a play-script line refers to.
class ValueContext {
public:
    virtual ~ValueContext() = default;
    /// The object at `path` ("Canvas/Pause/Resume"); nullptr with `error` set when there is none.
    virtual SceneObject* findObject(std::string_view path, std::string& error) = 0;
    /// The template of that name, loaded on first use; nullptr with `error` set when missing.
    virtual std::shared_ptr<const Template> findTemplate(std::string_view name, std::string& error);
};

/// Maps handles inside a copied tree to their copies; others map to themselves.
class Remap {
public:
    virtual ~Remap() = default;
    virtual Handle map(Handle original) const = 0;
};

/// How one kind of field value is read from files and scripts, shown and copied.
class ValueCodec {
public:
    virtual ~ValueCodec() = default;
    /// For messages: "a float", "a list of Text references".
    virtual std::string describe() const = 0;
    // The value pointer is untyped, so it must point to storage of exactly the type this codec was
    // chosen for. FieldDesc keeps codec and storage together for that reason.
    virtual bool fromJson(void* value, const nlohmann::json& json, ValueContext& context,
                          std::string& error) const = 0;
    virtual std::string toText(const void* value) const = 0;
    virtual bool fromText(void* value, std::string_view text, ValueContext& context,
                          std::string& error) const = 0;
    virtual void copy(void* target, const void* source, const Remap* remap) const = 0;
};

namespace detail {

template <class V>
struct BasicCodec {
    static const ValueCodec& get();  // defined for the built-in value kinds only
};

enum class RefTarget { Object, Node, Component };

// The component type comes as a function, not as a TypeDesc, so that codecOf can build a codec
// without looking up or registering the type itself. Object and node references pass nullptr, as
// they name no component type.
const ValueCodec& makeRefCodec(RefTarget target, const TypeDesc* (*componentType)(),
                               const char* label);
const ValueCodec& enumCodec(std::type_index type);

// Lets one codec handle every vector type without knowing its element type. Plain function
// pointers are enough because the lambdas that codecOf supplies capture nothing.
struct VectorOps {
    std::size_t (*size)(const void*);
    void (*resize)(void*, std::size_t);
    // The pointers from at and atConst lead into the vector's own buffer, so they end with the
    // next resize. The index is not checked against the size.
    void* (*at)(void*, std::size_t);
    const void* (*atConst)(const void*, std::size_t);
};
const ValueCodec& makeVectorCodec(const ValueCodec& element, VectorOps ops);

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
// Matches a vector with any allocator, not just the default one.
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

}  // namespace detail

template <class V>
const ValueCodec& codecOf();

/// What a registered operation takes: nothing, or one int, float, bool, string or object.
enum class ArgKind { None, Int, Float, Bool, String, Object };
using Arg = std::variant<std::monostate, int, float, bool, std::string, Ref<SceneObject>>;

/// Turns `in` into the kind an operation takes (an int for a float, the text "3" for an int...).
bool convertArg(const Arg& in, ArgKind want, Arg& out, std::string& error);
const char* describe(ArgKind kind);

// Separates where a value lies from how it is encoded, so one codec serves members of components
// and static variables alike.
class FieldAccess {
public:
    virtual ~FieldAccess() = default;
    /// The field's storage in `owner` (nullptr for a static field).
    virtual void* address(Component* owner) const = 0;
};

// The codec is not owned and has to outlive the description. The access object is shared, which
// keeps the struct copyable.
struct FieldDesc {
    std::string name;
    const ValueCodec* codec = nullptr;
    std::shared_ptr<const FieldAccess> access;
    bool isStatic = false;

    // For an instance field the owner must be a component of the class that declares the member,
    // or of one derived from it, since the cast behind this is unchecked. For a static field the
    // owner is ignored.
    void* address(Component* owner) const { return access->address(owner); }
};

// The argument handed to call must already hold the kind named by param. An operation that takes a
// float given an Arg holding an int throws std::bad_variant_access, so convert with convertArg
// first. With ArgKind::None the argument is ignored.
struct OperationDesc {
    std::string name;
    ArgKind param = ArgKind::None;
    std::function<void(Component&, const Arg&)> call;
};

/// What the engine knows of one registered type: its name, base, fields, static fields and
/// operations. The one table behind scene files, button bindings, messages and delayed calls.
class TypeDesc {
public:
    const std::string& name() const { return name_; }
    const TypeDesc* base() const { return base_; }
    bool isA(const TypeDesc& other) const;
    bool isComponent() const { return component_; }
    bool creatable() const { return factory_ != nullptr; }
    std::unique_ptr<Component> create() const;
    std::uint32_t callbacks() const { return callbacks_; }

    /// Looks in this type, then its bases.
    const FieldDesc* findField(std::string_view name) const;
    const FieldDesc* findStatic(std::string_view name) const;
    const OperationDesc* findOperation(std::string_view name) const;
    /// Fields of the bases first, then this type's, each in registration order.
    const std::vector<const FieldDesc*>& allFields() const;
    const std::vector<FieldDesc>& ownFields() const { return fields_; }
    const std::vector<FieldDesc>& ownStatics() const { return statics_; }

private:
    // The registry fills in the flags and the factory and the builder appends the members; other
    // code gets only the const view above.
    friend class TypeRegistry;
    template <class T>
    friend class TypeInfo;

    explicit TypeDesc(std::type_index type) : type_(type) {}

    std::string name_;
    std::type_index type_;
    // Set by TypeInfo::base and null when no base was declared there. There is one slot, so a
    // second call to base replaces the first.
    const TypeDesc* base_ = nullptr;
    // Null for types that are not components, are abstract or lack a default constructor;
    // creatable reports this.
    std::unique_ptr<Component> (*factory_)() = nullptr;
    bool component_ = false;
    bool named_ = false;  // registered under a chosen name, not a made-up one
    std::uint32_t callbacks_ = 0;
    // A vector, so adding a field can move the earlier ones. Pointers to its elements hold only
    // once the type's registration is over.
    std::vector<FieldDesc> fields_;
    std::vector<FieldDesc> statics_;
    std::vector<OperationDesc> operations_;
    // A once_flag can be neither copied nor moved, so neither can a TypeDesc. It is mutable
    // because allFields is const.
    mutable std::once_flag allFieldsOnce_;
    mutable std::vector<const FieldDesc*> allFields_;
};

/// The builder handed to `T::describe(TypeInfo<T>&)`.
template <class T>
class TypeInfo {
public:
    explicit TypeInfo(TypeDesc& desc) : desc_(desc) {}

    template <class V, class C>
    TypeInfo& field(std::string name, V C::*member);
    template <class V>
    TypeInfo& staticField(std::string name, V* variable);
    // Only non-const methods returning void match this signature. C is deduced on its own because
    // a method inherited from a base has a pointer type that names the base, not T.
    template <class C, class... A>
    TypeInfo& operation(std::string name, void (C::*method)(A...));
    /// Fields and operations of `B` (registered on its own) become part of this type.
    template <class B>
    TypeInfo& base();

private:
    TypeDesc& desc_;
};

/// The process-wide type table. Filled at start-up on the main thread; read from any thread.
class TypeRegistry {
public:
    static TypeRegistry& instance();

    /// Registers T under `name` and runs `T::describe` when T has one.
    template <class T>
    const TypeDesc& add(std::string name);
    /// T's description, registering T under a made-up name if nobody registered it.
    template <class T>
    const TypeDesc& of();
    const TypeDesc* find(std::string_view name) const;
    /// Every registered type, in the order of registration.
    std::vector<const TypeDesc*> types() const;

    /// Names the values of an enumeration for files and scripts.
    template <class E>
    void enumeration(std::string name, std::initializer_list<std::pair<const char*, int>> values);
    struct EnumInfo {
        std::string name;
        std::vector<std::pair<std::string, int>> values;
    };
    // The pointer stays good while other enumerations are added, as an unordered_map does not move
    // its elements, but registering the same enumeration again replaces the contents behind it.
    const EnumInfo* findEnum(std::type_index type) const;

    /// A static field by "Type.field".
    const FieldDesc* findStatic(std::string_view qualified) const;

private:
    TypeRegistry() = default;
    // Sets fresh when the entry is new, which tells add whether the description still has to be
    // filled in.
    TypeDesc& entry(std::type_index type, std::string name, bool named, bool& fresh);

    // Shared, so that lookups can run side by side, and mutable, so that const lookups can lock
    // it.
    mutable std::shared_mutex mutex_;
    // Each description lives on the heap and keeps its address as the table grows. Both maps
    // below, base_ and the references returned by add and of rely on that.
    std::deque<std::unique_ptr<TypeDesc>> types_;
    std::unordered_map<std::type_index, TypeDesc*> byType_;
    std::unordered_map<std::string, TypeDesc*> byName_;
    std::unordered_map<std::type_index, EnumInfo> enums_;
};

// ---- implementation details of the templates above ----

namespace detail {

template <class C, class V>
class MemberAccess final : public FieldAccess {
public:
    explicit MemberAccess(V C::*member) : member_(member) {}
    // The cast goes down from Component to C without a check, so an owner of another type gives a
    // meaningless address. It also means C cannot inherit Component virtually, as static_cast does
    // not compile there.
    void* address(Component* owner) const override { return &(static_cast<C*>(owner)->*member_); }

private:
    V C::*member_;
};

// Holds the variable's address, not its value, so the variable must live as long as the type table
// is used.
template <class V>
class StaticAccess final : public FieldAccess {
public:
    explicit StaticAccess(V* variable) : variable_(variable) {}
    void* address(Component*) const override { return variable_; }

private:
    V* variable_;
};

// References and const are stripped first, so a method taking const std::string& is of kind
// String. A double also maps to Float, because Arg has no double alternative, and so arrives with
// float precision.
template <class A>
constexpr ArgKind argKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, int>) {
        return ArgKind::Int;
    } else if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>) {
        return ArgKind::Float;
    } else if constexpr (std::is_same_v<D, bool>) {
        return ArgKind::Bool;
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
        return ArgKind::String;
    } else if constexpr (std::is_same_v<D, SceneObject*> || std::is_same_v<D, Ref<SceneObject>>) {
        return ArgKind::Object;
    } else {
        // The condition depends on D, so it fails only when this branch is instantiated, that is,
        // for an unsupported parameter type.
        static_assert(sizeof(D) == 0,
                      "operations take no argument or one int, float, bool, "
                      "string or scene object");
    }
}

// Unpacks the argument for a parameter of type A. The int, bool and Ref branches return a
// reference into arg, while the others make a new value. It throws std::bad_variant_access when
// arg holds another kind than argKindOf gave for A.
template <class A>
decltype(auto) argValue(const Arg& arg) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, int>) {
        return std::get<int>(arg);
    } else if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>) {
        return static_cast<D>(std::get<float>(arg));
    } else if constexpr (std::is_same_v<D, bool>) {
        return std::get<bool>(arg);
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
        // For a string_view parameter the view points into the string held by arg, so a method
        // that wants to keep the text must copy it.
        return D(std::get<std::string>(arg));
    } else if constexpr (std::is_same_v<D, SceneObject*>) {
        return std::get<Ref<SceneObject>>(arg).get();
    } else {
        return std::get<Ref<SceneObject>>(arg);
    }
}

std::string readableTypeName(const std::type_info& type);

// Registers T on first use if need be. Its address goes into reference codecs, so that work
// happens when the function is called.
template <class T>
const TypeDesc* componentTypeOf() {
    return &TypeRegistry::instance().of<T>();
}

// Detects overrides without an instance. When no class below Component declares awake, &T::awake
// has the type void (Component::*)(); once T or a class in between declares it, the type names
// that class and the comparison fails. A type with its own awake and update gets 1 + 8 = 9. The
// overrides must be accessible from here and not overloaded, or the expression does not compile.
template <class T>
constexpr std::uint32_t callbackMask() {
    if constexpr (!std::is_base_of_v<Component, T>) {
        return 0;
    } else {
        std::uint32_t m = 0;
        using V = void (Component::*)();
        if constexpr (!std::is_same_v<decltype(&T::awake), V>)
            m |= kCbAwake;
        if constexpr (!std::is_same_v<decltype(&T::onEnable), V>)
            m |= kCbOnEnable;
        if constexpr (!std::is_same_v<decltype(&T::start), V>)
            m |= kCbStart;
        if constexpr (!std::is_same_v<decltype(&T::update), V>)
            m |= kCbUpdate;
        if constexpr (!std::is_same_v<decltype(&T::lateUpdate), V>)
            m |= kCbLateUpdate;
        if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), V>)
            m |= kCbFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::onGui), void (Component::*)(Gui&)>)
            m |= kCbOnGui;
        if constexpr (!std::is_same_v<decltype(&T::onDisable), V>)
            m |= kCbOnDisable;
        if constexpr (!std::is_same_v<decltype(&T::onDestroy), V>)
            m |= kCbOnDestroy;
        using CollisionCall = void (Component::*)(const Collision&);
        using TriggerCall = void (Component::*)(Collider&);
        if constexpr (!std::is_same_v<decltype(&T::onCollisionEnter), CollisionCall> ||
                      !std::is_same_v<decltype(&T::onCollisionStay), CollisionCall> ||
                      !std::is_same_v<decltype(&T::onCollisionExit), CollisionCall> ||
                      !std::is_same_v<decltype(&T::onTriggerEnter), TriggerCall> ||
                      !std::is_same_v<decltype(&T::onTriggerStay), TriggerCall> ||
                      !std::is_same_v<decltype(&T::onTriggerExit), TriggerCall> ||
                      !std::is_same_v<decltype(&T::onControllerColliderHit),
                                      void (Component::*)(const ControllerColliderHit&)>)
            m |= kCbContacts;
        return m;
    }
}

}  // namespace detail

// Picks the codec for a field type at compile time, testing enumerations, references and vectors
// first, then a static codec() of the type itself, and last the built-in kinds. A type that fits
// none of these compiles but fails to link, because BasicCodec<V>::get has no definition for it.
template <class V>
const ValueCodec& codecOf() {
    if constexpr (std::is_enum_v<V>) {
        // The enum codec is found by type_index and never sees V, so all enumerations must share
        // one storage size. An enumeration based on std::uint8_t is rejected here.
        static_assert(sizeof(V) == sizeof(int), "enumerations in fields are int-sized");
        return detail::enumCodec(std::type_index(typeid(V)));
    } else if constexpr (detail::IsRef<V>::value) {
        using T = typename V::element_type;
        if constexpr (std::is_same_v<T, SceneObject>) {
            return detail::makeRefCodec(detail::RefTarget::Object, nullptr, "SceneObject");
        } else if constexpr (std::is_same_v<T, Node>) {
            return detail::makeRefCodec(detail::RefTarget::Node, nullptr, "Node");
        } else {
            // A function-local static, so each component type gets its codec made once, even when
            // threads arrive together.
            static const ValueCodec& codec = detail::makeRefCodec(
                detail::RefTarget::Component, &detail::componentTypeOf<T>, nullptr);
            return codec;
        }
    } else if constexpr (detail::IsVector<V>::value) {
        using E = typename V::value_type;
        // The element codec comes from a recursive call, so nested vectors work: a vector of
        // vectors of int goes through here twice and ends at BasicCodec<int>. A std::vector<bool>
        // does not compile, as its elements have no address to return.
        static const ValueCodec& codec = detail::makeVectorCodec(
            codecOf<E>(),
            detail::VectorOps{
                [](const void* v) { return static_cast<const V*>(v)->size(); },
                [](void* v, std::size_t n) { static_cast<V*>(v)->resize(n); },
                [](void* v, std::size_t i) -> void* { return &(*static_cast<V*>(v))[i]; },
                [](const void* v, std::size_t i) -> const void* {
                    return &(*static_cast<const V*>(v))[i];
                }});
        return codec;
    } else if constexpr (requires { V::codec(); }) {
        return V::codec();
    } else {
        return detail::BasicCodec<V>::get();
    }
}

// These specialisations have to be declared before anything uses them. A new built-in kind needs
// its declaration here as well as a definition.
template <>
const ValueCodec& detail::BasicCodec<int>::get();
template <>
const ValueCodec& detail::BasicCodec<std::int64_t>::get();
template <>
const ValueCodec& detail::BasicCodec<float>::get();
template <>
const ValueCodec& detail::BasicCodec<double>::get();
template <>
const ValueCodec& detail::BasicCodec<bool>::get();
template <>
const ValueCodec& detail::BasicCodec<std::string>::get();
template <>
const ValueCodec& detail::BasicCodec<glm::vec2>::get();
template <>
const ValueCodec& detail::BasicCodec<glm::vec3>::get();
template <>
const ValueCodec& detail::BasicCodec<glm::vec4>::get();
template <>
const ValueCodec& detail::BasicCodec<glm::quat>::get();

template <class T>
template <class V, class C>
TypeInfo<T>& TypeInfo<T>::field(std::string name, V C::*member) {
    // C may be a base of T, because the pointer to an inherited member names the class that
    // declares it.
    static_assert(std::is_base_of_v<C, T>, "the field belongs to this type or a base of it");
    static_assert(std::is_base_of_v<Component, C>, "instance fields belong to components");
    desc_.fields_.push_back(FieldDesc{std::move(name), &codecOf<V>(),
                                      std::make_shared<detail::MemberAccess<C, V>>(member), false});
    return *this;
}

template <class T>
template <class V>
TypeInfo<T>& TypeInfo<T>::staticField(std::string name, V* variable) {
    // Needs no component, so types that are not components can have static fields too.
    desc_.statics_.push_back(FieldDesc{std::move(name), &codecOf<V>(),
                                       std::make_shared<detail::StaticAccess<V>>(variable), true});
    return *this;
}

template <class T>
template <class C, class... A>
TypeInfo<T>& TypeInfo<T>::operation(std::string name, void (C::*method)(A...)) {
    static_assert(std::is_base_of_v<C, T>, "the operation belongs to this type or a base of it");
    static_assert(sizeof...(A) <= 1, "operations take no argument or one");
    OperationDesc op;
    op.name = std::move(name);
    if constexpr (sizeof...(A) == 0) {
        op.param = ArgKind::None;
        // The cast is unchecked here as well: the component must be of class C or derived from it,
        // which holds when the operation was found through the component's own TypeDesc.
        op.call = [method](Component& c, const Arg&) { (static_cast<C&>(c).*method)(); };
    } else {
        using A0 = std::tuple_element_t<0, std::tuple<A...>>;
        op.param = detail::argKindOf<A0>();
        op.call = [method](Component& c, const Arg& arg) {
            (static_cast<C&>(c).*method)(detail::argValue<A0>(arg));
        };
    }
    desc_.operations_.push_back(std::move(op));
    return *this;
}

template <class T>
template <class B>
TypeInfo<T>& TypeInfo<T>::base() {
    static_assert(std::is_base_of_v<B, T>);
    // Registers B under a made-up name if it is not known yet. This takes the registry's lock, so
    // describe must not run with that lock held.
    desc_.base_ = &TypeRegistry::instance().of<B>();
    return *this;
}

template <class T>
const TypeDesc& TypeRegistry::add(std::string name) {
    bool fresh = false;
    TypeDesc& desc = entry(std::type_index(typeid(T)), std::move(name), true, fresh);
    // A type registered twice keeps its first description. Running describe again would append
    // every field and operation a second time.
    if (!fresh) {
        return desc;
    }
    desc.component_ = std::is_base_of_v<Component, T>;
    desc.callbacks_ = detail::callbackMask<T>();
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> &&
                  std::is_default_constructible_v<T>) {
        desc.factory_ = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    }
    // True only if describe can be called with TypeInfo<T>. A type that merely inherits a describe
    // taking its base's TypeInfo is registered without fields, and an inaccessible describe counts
    // as none.
    if constexpr (requires(TypeInfo<T> & info) { T::describe(info); }) {
        TypeInfo<T> info(desc);
        T::describe(info);
    }
    return desc;
}

template <class T>
const TypeDesc& TypeRegistry::of() {
    {
        // The block ends the shared lock before add runs. The mutex is not recursive, and add has
        // to change the maps.
        std::shared_lock lock(mutex_);
        auto it = byType_.find(std::type_index(typeid(T)));
        if (it != byType_.end()) {
            return *it->second;
        }
    }
    return add<T>(detail::readableTypeName(typeid(T)));
}

template <class E>
void TypeRegistry::enumeration(std::string name,
                               std::initializer_list<std::pair<const char*, int>> values) {
    std::unique_lock lock(mutex_);
    EnumInfo& info = enums_[std::type_index(typeid(E))];
    info.name = std::move(name);
    // Registering an enumeration again replaces its values rather than adding to them.
    info.values.clear();
    for (const auto& [n, v] : values) {
        info.values.emplace_back(n, v);
    }
}

}  // namespace platform
