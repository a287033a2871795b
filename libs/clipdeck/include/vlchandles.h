#pragma once

#include "lazyvlc.h"

#include <initializer_list>
#include <memory>
#include <vector>

// Owning wrappers for the libvlc handles: each handle is released exactly once,
// by whoever holds it last, on every path.

struct VlcInstanceRelease {
    void operator()(libvlc_instance_t *instance) const { libvlc_release(instance); }
};
struct VlcMediaRelease {
    void operator()(libvlc_media_t *media) const { libvlc_media_release(media); }
};
struct VlcMediaPlayerRelease {
    void operator()(libvlc_media_player_t *player) const { libvlc_media_player_release(player); }
};

using VlcInstancePtr = std::unique_ptr<libvlc_instance_t, VlcInstanceRelease>;
using VlcMediaPtr = std::unique_ptr<libvlc_media_t, VlcMediaRelease>;
using VlcMediaPlayerPtr = std::unique_ptr<libvlc_media_player_t, VlcMediaPlayerRelease>;

// The callbacks attached to one media player's event manager. Detaching waits
// for a callback that is running on libvlc's event thread, so the subscription
// must end before the media player it listens to is released.
class VlcEventSubscription
{
public:
    VlcEventSubscription() = default;
    ~VlcEventSubscription() { detach(); }

    VlcEventSubscription(const VlcEventSubscription &) = delete;
    VlcEventSubscription &operator=(const VlcEventSubscription &) = delete;

    // Attaches callback for each type, once; returns false when any attach failed.
    bool attach(libvlc_event_manager_t *manager, std::initializer_list<libvlc_event_type_t> types,
                libvlc_callback_t callback, void *userData)
    {
        detach();
        if (!manager)
            return false;
        m_manager = manager;
        m_callback = callback;
        m_userData = userData;
        bool allAttached = true;
        for (libvlc_event_type_t type : types) {
            if (libvlc_event_attach(manager, type, callback, userData) == 0)
                m_types.push_back(type);
            else
                allAttached = false;
        }
        return allAttached;
    }

    void detach()
    {
        for (libvlc_event_type_t type : m_types)
            libvlc_event_detach(m_manager, type, m_callback, m_userData);
        m_types.clear();
        m_manager = nullptr;
    }

    bool isAttached() const { return m_manager != nullptr; }
    libvlc_event_manager_t *manager() const { return m_manager; }

private:
    libvlc_event_manager_t *m_manager = nullptr;
    libvlc_callback_t m_callback = nullptr;
    void *m_userData = nullptr;
    std::vector<libvlc_event_type_t> m_types;
};
