/*
 * Builds the shell's page scripts and inserts each one into a page's script collection with the
 * same settings: run at document creation, in the main world, in the main frame only. The web
 * channel client is read once from Qt's resource file. The transport script always comes next,
 * then the global API scripts when they are enabled, then the window's initialization script when
 * there is one.
 */
#include "shell/qt/window/page_scripts.h"

#include <QFile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <string_view>

#include "global_api_scripts.h"
#include "shell_transport_script.h"

namespace brenvo::shell::qt {
namespace {

const QString& web_channel_client() {
  // Read only on the first call. If the resource cannot be opened, the client script is inserted
  // with empty source.
  static const QString text = [] {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }();
  return text;
}

QString from_utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void add(QWebEngineScriptCollection& scripts, const QString& name, const QString& source) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  scripts.insert(script);
}

}  // namespace

void install_page_scripts(QWebEngineScriptCollection& scripts, const PageScriptSet& set) {
  add(scripts, QStringLiteral("shell-web-channel"), web_channel_client());
  add(scripts, QStringLiteral("shell-transport"), from_utf8(kTransportScript));
  if (set.global_api) {
    int index = 0;
    for (std::string_view text : global_api::kScripts) {
      // Names are numbered from 1 in list order: shell-global-api-1, shell-global-api-2, and so
      // on.
      add(scripts, QStringLiteral("shell-global-api-%1").arg(++index), from_utf8(text));
    }
  }
  if (set.initialization)
    add(scripts, QStringLiteral("window-initialization"), from_utf8(*set.initialization));
}

}  // namespace brenvo::shell::qt
