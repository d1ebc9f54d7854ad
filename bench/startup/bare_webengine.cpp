// The baseline of the start-up benchmark: the least a Qt WebEngine program does to show a page
// in a window. Loads the address given as its one argument.

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  if (app.arguments().size() != 2) return 2;
  QWebEngineView view;
  view.resize(1280, 800);
  view.load(QUrl(app.arguments().at(1)));
  view.show();
  return app.exec();
}
