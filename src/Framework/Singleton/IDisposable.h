#pragma once

namespace tessary {

// An object the singleton registry can dispose. Dispose may be called repeatedly, and on
// a component whose scene object is already destroyed.
class IDisposable
{
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

} // namespace tessary
