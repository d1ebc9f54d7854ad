/*
 * Builds a system tray icon with a tooltip, an optional image and a context menu from a TraySpec.
 * It turns menu choices and icon activations into calls of the spec's handlers, given the app
 * handle. Each menu action reports its item's id, and each activation becomes a kind, button and
 * state.
 */
#include "shell/qt/app/tray_icon.h"

#include <QCursor>
#include <QMenu>

#include "shell/qt/window/icons.h"

namespace brenvo::shell::qt {

TrayIcon::TrayIcon(AppHandle& app, TraySpec spec) : app_(app), spec_(std::move(spec)), menu_(new QMenu) {
  for (const TrayMenuItem& item : spec_.menu) {
    QAction* action = menu_->addAction(QString::fromStdString(item.label));
    // The item's id is captured by value, so it stays valid after the loop moves on.
    connect(action, &QAction::triggered, this, [this, id = item.id] {
      if (spec_.on_menu_event) spec_.on_menu_event(app_, id);
    });
  }
  icon_ = new QSystemTrayIcon(this);
  const QImage image = image_from_rgba(spec_.icon_rgba, spec_.icon_width, spec_.icon_height);
  // A null image leaves the icon without a picture; the tooltip and menu are still set.
  if (!image.isNull()) icon_->setIcon(QIcon(QPixmap::fromImage(image)));
  icon_->setToolTip(QString::fromStdString(spec_.tooltip));
  // The system tray shows the context menu on a right click by itself.
  icon_->setContextMenu(menu_.get());
  connect(icon_, &QSystemTrayIcon::activated, this, &TrayIcon::on_activated);
  // Where the desktop has no tray the icon simply stays invisible; the program still runs.
  icon_->show();
}

TrayIcon::~TrayIcon() {
  // The icon would otherwise be deleted as a child only after menu_ is destroyed, while it still
  // points at that menu as its context menu.
  delete icon_;
  icon_ = nullptr;
}

void TrayIcon::on_activated(QSystemTrayIcon::ActivationReason reason) {
  TrayIconEvent event{TrayIconEvent::Kind::Click};
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      event = {TrayIconEvent::Kind::Click, MouseButton::Left, MouseButtonState::Up};
      // A left click opens the menu at the pointer only when the spec asks for it and there are
      // items; the click is reported either way.
      if (spec_.show_menu_on_left_click && !spec_.menu.empty()) menu_->popup(QCursor::pos());
      break;
    case QSystemTrayIcon::DoubleClick:
      event = {TrayIconEvent::Kind::DoubleClick, MouseButton::Left, MouseButtonState::Up};
      break;
    case QSystemTrayIcon::MiddleClick:
      event = {TrayIconEvent::Kind::Click, MouseButton::Middle, MouseButtonState::Up};
      break;
    case QSystemTrayIcon::Context:
      event = {TrayIconEvent::Kind::Click, MouseButton::Right, MouseButtonState::Up};
      break;
    case QSystemTrayIcon::Unknown:
      // Unknown activations reach no handler.
      return;
  }
  if (spec_.on_icon_event) spec_.on_icon_event(app_, event);
}

}  // namespace brenvo::shell::qt
