#pragma once
// The engine's Java bridge: class and object handles, static and instance calls by method
// name, field reads, object creation, and proxies through which Java code calls native code.
//
// Everything goes to the process's Java side (JavaStandIn.h). A handle is a global reference:
// the Java object stays reachable while a handle to it exists, and the reference is released
// when the handle is destroyed or disposed. A call names the result type it expects; the Java
// side matches it (and the argument types) against the method's signature.
//
// Errors: a missing class, method or field, a signature that does not match and an exception
// thrown by Java code reach the caller as JavaException. Nothing is retried.
//
// Threads: calls may be made on any thread; one handle is used by one thread at a time.
// Proxies are called on a thread that the Java side chooses.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

enum class JavaType
{
    Void,
    Boolean,
    Int,    // 32-bit
    Long,   // 64-bit
    Float,  // 32-bit
    Double, // 64-bit
    String,
    Object,
};

const char* JavaTypeName(JavaType type); // "void", "boolean", "int", ... "String", "Object"

class JavaObject;
class JavaClass;
class JavaProxy;
struct JavaInstance; // an object on the Java side (JavaStandIn.h)

using JavaObjectPtr = std::shared_ptr<JavaObject>;
using JavaProxyPtr = std::shared_ptr<JavaProxy>;

// An argument or result crossing the bridge: nothing (Java null, or no result), a primitive,
// a string, a handle of a Java object, or a native proxy (Java receives an object that
// implements the proxy's interface).
using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string,
    JavaObjectPtr, JavaProxyPtr>;
using JavaArgs = std::vector<JavaValue>;

// A Java-side error: the Java class of the error ("java.lang.NoSuchMethodError") and its
// message. what() is "class: message".
class JavaException : public std::runtime_error
{
public:
    JavaException(std::string javaClass, std::string message);
    const std::string& javaClass() const { return m_class; }
    const std::string& javaMessage() const { return m_message; }

private:
    std::string m_class;
    std::string m_message;
};

namespace detail {

template <class T>
struct JavaResult; // the result types a call may ask for

#define ENGINE_JAVA_RESULT(T, kind)                                                             \
    template <>                                                                                 \
    struct JavaResult<T>                                                                        \
    {                                                                                           \
        static constexpr JavaType type = JavaType::kind;                                        \
    };
ENGINE_JAVA_RESULT(void, Void)
ENGINE_JAVA_RESULT(bool, Boolean)
ENGINE_JAVA_RESULT(int32_t, Int)
ENGINE_JAVA_RESULT(int64_t, Long)
ENGINE_JAVA_RESULT(float, Float)
ENGINE_JAVA_RESULT(double, Double)
ENGINE_JAVA_RESULT(std::string, String)
ENGINE_JAVA_RESULT(JavaObjectPtr, Object)
#undef ENGINE_JAVA_RESULT

template <class R>
R FromJava(JavaValue v)
{
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_same_v<R, std::string>)
        return std::holds_alternative<std::string>(v) ? std::get<std::string>(std::move(v))
                                                      : std::string(); // a Java null
    else if constexpr (std::is_same_v<R, JavaObjectPtr>)
        return std::holds_alternative<JavaObjectPtr>(v) ? std::get<JavaObjectPtr>(std::move(v))
                                                        : nullptr;
    else
        return std::get<R>(v); // the Java side checked the type
}

// C++ arguments as Java values: int is a Java int, 64-bit integers a long.
template <class A>
JavaValue ToJava(A&& a)
{
    using T = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<T, JavaValue>)
        return std::forward<A>(a);
    else if constexpr (std::is_same_v<T, std::nullptr_t>)
        return std::monostate{};
    else if constexpr (std::is_same_v<T, bool>)
        return a;
    else if constexpr (std::is_integral_v<T> && sizeof(T) <= 4)
        return int32_t(a);
    else if constexpr (std::is_integral_v<T>)
        return int64_t(a);
    else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
        return a;
    else if constexpr (std::is_convertible_v<T, std::string_view>)
        return std::string(std::string_view(a));
    else if constexpr (std::is_convertible_v<T, JavaObjectPtr>)
        return JavaObjectPtr(std::forward<A>(a));
    else if constexpr (std::is_convertible_v<T, JavaProxyPtr>)
        return JavaProxyPtr(std::forward<A>(a));
    else
        static_assert(sizeof(T) == 0, "no Java type for this argument");
}

template <class... A>
JavaArgs ArgsToJava(A&&... a)
{
    JavaArgs out;
    out.reserve(sizeof...(A));
    (out.push_back(ToJava(std::forward<A>(a))), ...);
    return out;
}

} // namespace detail

// A handle of a Java object.
class JavaObject
{
public:
    // A new global reference to `instance`. Throws std::invalid_argument for null.
    explicit JavaObject(std::shared_ptr<JavaInstance> instance);
    virtual ~JavaObject();
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;

    // The Java class name of the object ("java.lang.Class" objects report the class they name).
    const std::string& javaClassName() const;

    // Releases the reference now (the destructor does it otherwise). Later use of the handle
    // throws std::logic_error; disposing again does nothing.
    void Dispose();
    bool disposed() const { return !m_instance; }

    // Calls the instance method `method`, expecting a result of type R.
    template <class R = void, class... A>
    R Call(const std::string& method, A&&... args)
    {
        return detail::FromJava<R>(CallWith(method, detail::JavaResult<R>::type,
            detail::ArgsToJava(std::forward<A>(args)...)));
    }
    JavaValue CallWith(const std::string& method, JavaType returns, JavaArgs args);

    // Reads the instance field `field` of type R.
    template <class R>
    R Get(const std::string& field)
    {
        return detail::FromJava<R>(GetWith(field, detail::JavaResult<R>::type));
    }
    JavaValue GetWith(const std::string& field, JavaType type);

    // The Java side's object (for the Java side itself). Throws std::logic_error once disposed.
    const std::shared_ptr<JavaInstance>& instance() const;

private:
    std::shared_ptr<JavaInstance> m_instance;
};

// A handle of a Java class: static calls and static fields.
class JavaClass : public JavaObject
{
public:
    // A handle of the named class ("com.example.Util", nested classes as "Outer$Inner"), or
    // null when the Java side has no such class.
    static std::shared_ptr<JavaClass> Find(const std::string& className);
    // As Find, but a missing class throws JavaException "java.lang.ClassNotFoundException".
    static std::shared_ptr<JavaClass> ForName(const std::string& className);

    explicit JavaClass(std::shared_ptr<JavaInstance> classObject) : JavaObject(std::move(classObject)) {}

    template <class R = void, class... A>
    R CallStatic(const std::string& method, A&&... args)
    {
        return detail::FromJava<R>(CallStaticWith(method, detail::JavaResult<R>::type,
            detail::ArgsToJava(std::forward<A>(args)...)));
    }
    JavaValue CallStaticWith(const std::string& method, JavaType returns, JavaArgs args);

    template <class R>
    R GetStatic(const std::string& field)
    {
        return detail::FromJava<R>(GetStaticWith(field, detail::JavaResult<R>::type));
    }
    JavaValue GetStaticWith(const std::string& field, JavaType type);
};

// Creates a Java object of `className` through its constructor taking `args`.
JavaObjectPtr NewJavaObject(const std::string& className, JavaArgs args);
template <class... A>
JavaObjectPtr NewJavaObject(const std::string& className, A&&... args)
{
    return NewJavaObject(className, detail::ArgsToJava(std::forward<A>(args)...));
}

// Native code that Java calls through an interface. A subclass implements the interface's
// methods by name in its constructor; Java calls them on a thread of its own choosing, so a
// method must be safe to run there. The proxy lives while native code or the Java side keeps
// it (Java keeps it through every object it has received for it).
class JavaProxy : public std::enable_shared_from_this<JavaProxy>
{
public:
    explicit JavaProxy(std::string javaInterface) : m_interface(std::move(javaInterface)) {}
    virtual ~JavaProxy() = default;
    JavaProxy(const JavaProxy&) = delete;
    JavaProxy& operator=(const JavaProxy&) = delete;

    const std::string& javaInterface() const { return m_interface; }
    bool Implements(const std::string& method) const { return m_methods.count(method) != 0; }

    // Runs the method named `method` (the Java side calls this). A method the proxy does not
    // implement throws JavaException "java.lang.AbstractMethodError".
    JavaValue Invoke(const std::string& method, const JavaArgs& args);

protected:
    using Method = std::function<JavaValue(const JavaArgs& args)>;
    // Only in the constructor: the methods are read without a lock once the proxy is shared.
    void Implement(std::string method, Method body) { m_methods[std::move(method)] = std::move(body); }

private:
    friend class JavaStandIn;
    std::string m_interface;
    std::map<std::string, Method> m_methods;
    std::weak_ptr<JavaInstance> m_peer; // the Java object standing for it (Java side's lock)
};

} // namespace engine
