// A program on the Qt shell for the tests of what the program itself does not show: one window
// on the shell's local page, which is the page named on the command line, served from an asset
// table of its own, with the program's access check. Its one command, watch_folder_status, runs
// on a worker thread (run_probe_command). With "--fail-setup" instead of a page, its set-up hook
// fails.

#include <brotli/encode.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "context/app_context.h"
#include "main/own_command_names.h"
#include "shell/command_frame.h"
#include "shell/qt/qt_builder.h"

namespace {

std::string compress(const std::string& text) {
  std::string out(BrotliEncoderMaxCompressedSize(text.size()), '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                        reinterpret_cast<std::uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// What the probe's one command does, by its arguments: {"exit": code} ends the program with that
// code, {"save": name, "folder": path} shows the save dialog; anything else comes straight back.
brenvo::shell::CommandResult run_probe_command(brenvo::shell::CommandCall& call) {
  const auto& args = std::get<nlohmann::json>(call.args);
  brenvo::shell::AppHandle& app = brenvo::shell::invoke_app_handle(call);
  if (args.contains("exit")) {
    app.request_exit(args["exit"].get<int>());
    return brenvo::shell::null_body();
  }
  if (args.contains("save")) {
    auto dialogs = app.lookup_managed_state<brenvo::shell::DialogService>();
    brenvo::shell::DialogRequest request;
    request.suggested_name = args["save"].get<std::string>();
    brenvo::shell::set_dialog_start_folder(request, args["folder"].get<std::string>());
    brenvo::shell::add_dialog_filter(request, "PDF", {"pdf"});
    const auto outcome = dialogs->save_file_dialog(request);
    if (const auto* chosen = std::get_if<brenvo::shell::DialogPath>(&outcome)) {
      return brenvo::shell::json_string_body(chosen->path);
    }
    return brenvo::shell::CommandResult(brenvo::Failure{brenvo::shell::CommandError("cancelled")});
  }
  return brenvo::shell::to_json_text(args);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: shell_probe PAGE.html | --fail-setup\n";
    return 2;
  }
  const bool fail_setup = std::string_view(argv[1]) == "--fail-setup";
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream page;
  page << file.rdbuf();
  static const std::string page_text = page.str();
  static const std::string compressed = compress(page_text);
  static const brenvo::context::EmbeddedAsset assets[] = {{"/index.html", compressed, page_text.size()}};

  brenvo::shell::qt::QtAppBuilder builder(argc, argv);
  builder.set_invoke_handler([](brenvo::shell::CommandCall& call) {
    if (call.name != "watch_folder_status") return false;
    brenvo::shell::spawn_command_task(std::move(call), run_probe_command);
    return true;
  });
  builder.set_setup([fail_setup](brenvo::shell::AppHandle& app) -> brenvo::Status {
    if (fail_setup) return brenvo::fail("the probe refuses to start");
    brenvo::shell::WebViewWindowSpec spec;
    spec.label = "main";
    spec.url = "shell-local://localhost/index.html";
    spec.title = "Probe";
    spec.inner_size = {800, 600};
    auto made = app.create_web_view_window(std::move(spec));
    if (!made) return brenvo::fail(made.error());
    return {};
  });
  auto built =
      brenvo::context::build_app_context(brenvo::context::AssetTable(assets), brenvo::kOwnCommandNames);
  if (!built) {
    std::cerr << built.error() << "\n";
    return 1;
  }
  auto context = std::make_unique<brenvo::context::AppContext>(std::move(*built));
  auto code = builder.run(std::move(context));
  if (!code) {
    std::cerr << code.error() << "\n";
    return 1;
  }
  return *code;
}
