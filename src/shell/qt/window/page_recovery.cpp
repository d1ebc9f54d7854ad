#include "shell/qt/window/page_recovery.h"

#include <QColor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <string>

#include "shell/qt/window/web_view_window.h"

namespace brenvo::shell::qt {
namespace {

// The notice over the page: what happened, and the two ways on. Retry has the focus, so Return
// or Space takes it; Alt+R and Alt+Q reach the buttons from anywhere in the window.
QWidget* make_notice(QWidget& window, PageRecovery& recovery, void (PageRecovery::*retry)(),
                     void (PageRecovery::*quit)()) {
  auto* notice = new QWidget(&window);
  notice->setObjectName(QStringLiteral("page-ended-notice"));
  // On the window's own background (the program's dark one, where it has one), in a text colour
  // that reads on it.
  QPalette palette = window.palette();
  const bool dark = palette.color(QPalette::Window).lightness() < 128;
  palette.setColor(QPalette::WindowText, dark ? QColor(0xe8, 0xe6, 0xe3) : QColor(0x1b, 0x1b, 0x1b));
  notice->setPalette(palette);
  notice->setAutoFillBackground(true);
  auto* title = new QLabel(QStringLiteral("This window's page has stopped working"), notice);
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.25);
  title->setFont(bold);
  auto* text = new QLabel(QStringLiteral("Its page ended unexpectedly %1 times within %2 seconds, so it is not "
                                         "loaded again on its own.")
                              .arg(kPageEndsBeforeGivingUp)
                              .arg(kPageEndWindow.count()),
                          notice);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignHCenter);
  // A fixed size, so that the wrapped text keeps all its lines in the column.
  text->setFixedWidth(440);
  text->setFixedHeight(text->heightForWidth(440));
  auto* retry_button = new QPushButton(QStringLiteral("&Retry"), notice);
  auto* quit_button = new QPushButton(QStringLiteral("&Quit"), notice);
  retry_button->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(retry_button);
  buttons->addWidget(quit_button);
  buttons->addStretch();
  auto* column = new QVBoxLayout(notice);
  column->addStretch();
  column->addWidget(title, 0, Qt::AlignHCenter);
  column->addWidget(text, 0, Qt::AlignHCenter);
  column->addSpacing(12);
  column->addLayout(buttons);
  column->addStretch();
  column->setContentsMargins(48, 48, 48, 48);
  QObject::connect(retry_button, &QPushButton::clicked, &recovery, retry);
  QObject::connect(quit_button, &QPushButton::clicked, &recovery, quit);
  notice->setGeometry(window.rect());
  notice->show();
  notice->raise();
  retry_button->setFocus();
  return notice;
}

}  // namespace

PageRecovery::PageRecovery(WebViewWindow& window) : QObject(&window), window_(window) {
  window.installEventFilter(this);
}

void PageRecovery::page_ended() {
  if (restarts_.page_ended(PageRestarts::Clock::now()) == PageRestarts::Next::GiveUp) {
    give_up();
    return;
  }
  window_.load_again();
}

void PageRecovery::give_up() {
  if (notice_) return;
  notice_ = make_notice(window_, *this, &PageRecovery::retry, &PageRecovery::quit_requested);
}

void PageRecovery::retry() {
  if (notice_) notice_->deleteLater();
  restarts_.start_afresh();
  window_.load_again();
}

bool PageRecovery::eventFilter(QObject* watched, QEvent* event) {
  if (notice_ && watched == &window_ && event->type() == QEvent::Resize) notice_->setGeometry(window_.rect());
  return QObject::eventFilter(watched, event);
}

}  // namespace brenvo::shell::qt
