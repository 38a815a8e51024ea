// Ownership of Aravis' GLib objects and errors.
#pragma once

#include <arv.h>

#include <memory>
#include <string>

namespace nimbrel {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// The error out-parameter of one Aravis call at a time; Out() forgets the last one.
class ArvError {
public:
    ArvError() = default;
    ~ArvError() { g_clear_error(&m_error); }
    ArvError(const ArvError&) = delete;
    ArvError& operator=(const ArvError&) = delete;

    GError** Out() {
        g_clear_error(&m_error);
        return &m_error;
    }
    bool Failed() const { return m_error != nullptr; }

private:
    GError* m_error = nullptr;
};

}  // namespace nimbrel
