#pragma once

// The tray icon: a system tray icon with its menu, reporting clicks to the program's handlers
// on the GUI thread.

#include <memory>

#include <QObject>
#include <QSystemTrayIcon>

#include "shell/platform_services.h"

class QMenu;

namespace brenvo::shell::qt {

class TrayIcon final : public QObject {
 public:
  TrayIcon(AppHandle& app, TraySpec spec);
  ~TrayIcon() override;

 private:
  void on_activated(QSystemTrayIcon::ActivationReason reason);

  AppHandle& app_;
  TraySpec spec_;
  std::unique_ptr<QMenu> menu_;
  QSystemTrayIcon* icon_ = nullptr;
};

}  // namespace brenvo::shell::qt
