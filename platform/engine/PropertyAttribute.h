#pragma once

namespace engine {

// Base of the attributes that annotate declarations for authoring tools and the script
// binding. Nothing in the running engine reads them.
struct PropertyAttribute
{
    virtual ~PropertyAttribute() = default;
};

} // namespace engine
