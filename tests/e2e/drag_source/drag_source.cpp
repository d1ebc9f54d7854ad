// A window that starts dragging a file when pressed, at the place given on the command line:
// how the end-to-end tests drop a file from another program onto window "main".

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

class DragSource final : public QWidget {
 public:
  explicit DragSource(QString path) : path_(std::move(path)) {}

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(path_)});
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
  }

 private:
  QString path_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4) return 2;  // drag_source FILE X Y
  DragSource source(args[1]);
  source.setWindowTitle(QStringLiteral("drag source"));
  source.setGeometry(args[2].toInt(), args[3].toInt(), 200, 200);
  source.show();
  return app.exec();
}
