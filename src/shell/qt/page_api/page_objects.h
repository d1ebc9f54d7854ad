#pragma once

// The native objects pages make through the page API, on Qt: images (plugin:image|…), menus
// (plugin:menu|…) and tray icons (plugin:tray|…). Each lives in the application's resource table
// under the calling web view's document; a document reaches only its own, and a new document
// drops what the one before held. Each also joins the table's ledger when it is made and leaves
// it when it ends, so the caps of its kind count it for as long as it lives, held by id or not.
// A chosen menu item and a click on a page's tray icon reach that web view as the page events
// "menu://event" and "tray://event". All three run on the GUI thread; image decoding and encoding
// move on to a worker.

#include "shell/command.h"
#include "shell/page_api/resources.h"
#include "shell/qt/app/qt_app.h"

namespace brenvo::shell::qt {

// The caller's web view and the document that sent the call, who holds what the call makes.
inline page_api::ResourceOwner resource_owner(const QtApp&, const CommandCall& call) {
  return {call.webview_label, call.document};
}

}  // namespace brenvo::shell::qt
