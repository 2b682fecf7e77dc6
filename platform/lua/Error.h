#pragma once
#include <stdexcept>
#include <string>

namespace lua {

// A Lua error seen from C++: the script's message and the traceback taken where it was raised.
// what() holds both.
class Error : public std::runtime_error
{
public:
    explicit Error(std::string message, std::string traceback = {});
    const std::string& message() const { return m_message; }
    const std::string& traceback() const { return m_traceback; }

private:
    std::string m_message;
    std::string m_traceback;
};

// A value on the Lua stack that does not convert to the C++ type asked for. `index` is the
// absolute stack index; the binding turns this into "bad argument #n to 'Class.member'".
class ArgError : public std::runtime_error
{
public:
    ArgError(int index, const std::string& message) : std::runtime_error(message), m_index(index) {}
    int index() const { return m_index; }

private:
    int m_index;
};

} // namespace lua
