// plugin:resources|close : a page lets go of a native object it holds by id (an image, a menu
// entry, a tray).

#include "shell/page_api/object_args.h"
#include "shell/qt/app/qt_app.h"
#include "shell/qt/page_api/page_commands.h"
#include "shell/qt/page_api/page_objects.h"

namespace brenvo::shell::qt {
namespace {

CommandResult close(QtApp& app, CommandCall& call) {
  BRENVO_TRY(const page_api::ResourceId rid, page_api::rid_arg(call_args(call), "close"));
  BRENVO_TRY_STATUS(app.page_resources().close(resource_owner(app, call), rid));
  return null_body();
}

constexpr PageCommand kCommands[] = {
    {"plugin:resources|close", "close", answer_here<close>},
};

}  // namespace

const PageNamespace& resources_page_api() {
  static constexpr PageNamespace kNamespace{"resources", kCommands};
  return kNamespace;
}

}  // namespace brenvo::shell::qt
