/*
 * Turns a "#rrggbb" string into a QColor and, only when it parses and has exactly that form, sets
 * it as the widget palette's Window and Base colours, makes the widget fill its background, and
 * gives the page the same background colour.
 */
#include "shell/qt/window/first_paint.h"

#include <QColor>
#include <QPalette>
#include <QWebEnginePage>
#include <QWidget>

namespace brenvo::shell::qt {

void paint_background_from_start(QWidget& window, QWebEnginePage& page, const std::string& color) {
  const QColor background(QString::fromStdString(color));
  if (color.size() != 7 || color.front() != '#' || !background.isValid()) return;
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::Base, background);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  page.setBackgroundColor(background);
}

}  // namespace brenvo::shell::qt
