/*
 * Asks the X server for the pointer's state on the first screen's root window and returns the
 * modifier mask that comes with it.
 */
#include "platform/keyboard_locks.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

std::optional<quint32> QueryLockModifiers() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return std::nullopt;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
    if (!reply) return std::nullopt;
    // The reply is a malloc'd block that xcb hands over, so the mask is copied out before the
    // free.
    const quint32 mask = reply->mask;
    std::free(reply);
    return mask;
}
