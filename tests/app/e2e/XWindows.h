// The X display as the end-to-end tests see it: the top-level windows of the programs they start.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace dravik::e2e {

// Interns the name with only_if_exists 0, so the atom is created if absent; gives XCB_ATOM_NONE
// when no reply comes back.
inline xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

inline std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                            xcb_atom_t type) {
  // Offset 0 and length 1024 count 32-bit units, so at most 4096 bytes are read.
  auto cookie = xcb_get_property(c, 0, w, property, type, 0, 1024);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
  std::string value;
  // An empty string stands for no reply, no such property or a type that does not match.
  if (reply && xcb_get_property_value_length(reply) > 0)
    value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                 static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  std::free(reply);
  return value;
}

struct Found {
  xcb_window_t window;
  std::string title;
};

// The mapped top-level window whose title starts with a text.
inline std::optional<Found> FindWindow(xcb_connection_t* c, xcb_window_t root,
                                       const std::string& prefix) {
  // Looked up again on every call, one round trip each.
  const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
  // Only the root's direct children are searched, not their descendants.
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  if (!tree) return std::nullopt;
  std::optional<Found> found;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  // The loop stops at the first match.
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    auto* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
    // A window whose attributes could not be read counts as not viewable and is skipped.
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable) continue;
    std::string title = Property(c, children[i], netName, utf8);
    if (title.empty()) title = Property(c, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    // `rfind` from 0 is a starts-with test: an empty prefix matches the first viewable window.
    if (title.rfind(prefix, 0) == 0) found = Found{children[i], title};
  }
  // Freed only after the loop, since `children` points into the reply.
  std::free(tree);
  return found;
}

}  // namespace dravik::e2e
