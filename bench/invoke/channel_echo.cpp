// The baseline of the command benchmark: a bare web-channel echo. The page's call goes over the
// channel and its arguments come straight back as the answer, on the GUI thread.

#include <QApplication>
#include <QFile>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

class Echo final : public QObject {
  Q_OBJECT

 public:
  Q_INVOKABLE void invoke(const QString& command, const QString& args_json, const QString& call_id) {
    Q_UNUSED(command);
    emit answered(call_id, true, args_json);
  }

 signals:
  void answered(const QString& call_id, bool ok, const QString& body);
};

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  if (app.arguments().size() != 2) return 2;
  QWebEngineView view;
  QWebChannel channel;
  Echo echo;
  channel.registerObject(QStringLiteral("echo"), &echo);
  view.page()->setWebChannel(&channel, QWebEngineScript::MainWorld);

  QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!client.open(QIODevice::ReadOnly)) return 1;
  QWebEngineScript script;
  script.setSourceCode(QString::fromUtf8(client.readAll()));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  view.page()->scripts().insert(script);

  view.resize(1280, 800);
  view.load(QUrl(app.arguments().at(1)));
  view.show();
  return app.exec();
}

#include "channel_echo.moc"
