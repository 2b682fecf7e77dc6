/*
 * Forwards the work of the Java handles to the one JavaStandIn and ties each handle's lifetime to
 * a counted reference there. Constructing a handle adds the reference, and Dispose or the
 * destructor gives it back. Calls and field reads go through instance(), which refuses a disposed
 * handle before the Java side is reached. Calls in the other direction arrive at
 * JavaProxy::Invoke, which looks the method up by name.
 */
#include "java/Java.h"

#include "java/JavaStandIn.h"

namespace engine {

const char* JavaTypeName(JavaType type)
{
    switch (type)
    {
    case JavaType::Void: return "void";
    case JavaType::Boolean: return "boolean";
    case JavaType::Int: return "int";
    case JavaType::Long: return "long";
    case JavaType::Float: return "float";
    case JavaType::Double: return "double";
    case JavaType::String: return "String";
    case JavaType::Object: return "Object";
    }
    return "?";
}

// The base class is initialised first and only reads the strings; the members move from them
// afterwards, so what() gets the full text.
JavaException::JavaException(std::string javaClass, std::string message)
    : std::runtime_error(javaClass + ": " + message), m_class(std::move(javaClass)),
      m_message(std::move(message))
{
}

// ---- JavaObject

JavaObject::JavaObject(std::shared_ptr<JavaInstance> instance) : m_instance(std::move(instance))
{
    // Checked before the reference is added, since the next statement dereferences the pointer.
    // When this throws, the destructor does not run, so no release is attempted for a reference
    // never taken.
    if (!m_instance)
        throw std::invalid_argument("JavaObject: null Java object");
    JavaStandIn::Get().AddReference(*m_instance);
}

JavaObject::~JavaObject()
{
    Dispose();
}

void JavaObject::Dispose()
{
    if (!m_instance)
        return;
    // The reference is released while the instance is still held. The reset then marks the handle
    // as disposed, which stops the destructor from releasing it a second time.
    JavaStandIn::Get().ReleaseReference(*m_instance);
    m_instance.reset();
}

const std::shared_ptr<JavaInstance>& JavaObject::instance() const
{
    if (!m_instance)
        throw std::logic_error("JavaObject: the handle was disposed");
    return m_instance;
}

const std::string& JavaObject::javaClassName() const
{
    return instance()->className;
}

JavaValue JavaObject::CallWith(const std::string& method, JavaType returns, JavaArgs args)
{
    return JavaStandIn::Get().Call(instance(), method, returns, args);
}

JavaValue JavaObject::GetWith(const std::string& field, JavaType type)
{
    return JavaStandIn::Get().GetInstanceField(instance(), field, type);
}

// ---- JavaClass

std::shared_ptr<JavaClass> JavaClass::Find(const std::string& className)
{
    auto cls = JavaStandIn::Get().FindClass(className);
    // The lookup's null result is passed on here, because the JavaClass constructor would throw on
    // it.
    return cls ? std::make_shared<JavaClass>(std::move(cls)) : nullptr;
}

std::shared_ptr<JavaClass> JavaClass::ForName(const std::string& className)
{
    auto cls = Find(className);
    if (!cls)
        throw JavaException("java.lang.ClassNotFoundException", className);
    return cls;
}

JavaValue JavaClass::CallStaticWith(const std::string& method, JavaType returns, JavaArgs args)
{
    return JavaStandIn::Get().CallStatic(*instance(), method, returns, args);
}

JavaValue JavaClass::GetStaticWith(const std::string& field, JavaType type)
{
    return JavaStandIn::Get().GetStatic(*instance(), field, type);
}

JavaObjectPtr NewJavaObject(const std::string& className, JavaArgs args)
{
    // std::get throws std::bad_variant_access if the result holds anything but an object handle.
    return std::get<JavaObjectPtr>(JavaStandIn::Get().New(className, args));
}

// ---- JavaProxy

JavaValue JavaProxy::Invoke(const std::string& method, const JavaArgs& args)
{
    auto it = m_methods.find(method);
    if (it == m_methods.end())
        throw JavaException("java.lang.AbstractMethodError", m_interface + "." + method);
    return it->second(args);
}

} // namespace engine
