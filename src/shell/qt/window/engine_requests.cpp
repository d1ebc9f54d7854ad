#include "shell/qt/window/engine_requests.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineProfile>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/qt/window/shell_page.h"
#include "shell/qt/window/web_view_window.h"

namespace brenvo::shell::qt {
namespace {

// A fixed line of the shell's (ASCII, no quote) in the page's console, from a world of its own:
// no page script takes part.
void tell_console(QWebEnginePage& page, const char* line) {
  page.runJavaScript(QStringLiteral("console.info('%1');").arg(QLatin1String(line)), QWebEngineScript::ApplicationWorld);
}

std::string local_path(const QString& path) { return QFile::encodeName(path).toStdString(); }

// ---- permissions and the like ----

void refuse_what_pages_may_ask(QWebEnginePage& page) {
  QObject::connect(&page, &QWebEnginePage::featurePermissionRequested, &page,
                   [&page](const QUrl& origin, QWebEnginePage::Feature feature) {
                     page.setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
                   });
  QObject::connect(&page, &QWebEnginePage::fileSystemAccessRequested, &page,
                   [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
  QObject::connect(&page, &QWebEnginePage::registerProtocolHandlerRequested, &page,
                   [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
  QObject::connect(&page, &QWebEnginePage::quotaRequested, &page,
                   [](QWebEngineQuotaRequest request) { request.reject(); });
  // The page never fills the screen; a request to leave full screen is granted all the same.
  QObject::connect(&page, &QWebEnginePage::fullScreenRequested, &page, [](QWebEngineFullScreenRequest request) {
    if (request.toggleOn()) {
      request.reject();
    } else {
      request.accept();
    }
  });
}

// ---- window.print() ----

// A4 upright with a margin of 10 mm: the PDF application prints it on whatever paper it has.
QPageLayout print_layout() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                     QPageLayout::Millimeter);
}

void print_on_request(WebViewWindow& window) {
  auto printing = std::make_shared<bool>(false);
  QObject::connect(&window.shell_page(), &QWebEnginePage::printRequested, &window, [&window, printing] {
    QWebEnginePage& page = window.shell_page();
    const PrintHandler& on_print = window.spec().on_print;
    if (!on_print) {
      tell_console(page, "[Print] This window does not print.");
      return;
    }
    // One print at a time: a request while the page is being printed is dropped.
    if (*printing) return;
    PrintEndHandler end = on_print(window.ref());
    if (!end) return;
    *printing = true;
    page.printToPdf(
        [end = std::move(end), printing, title = page.title().toStdString()](const QByteArray& pdf) {
          *printing = false;
          if (pdf.isEmpty()) {
            end(fail("the page could not be printed"));
            return;
          }
          end(PrintedPage{title, std::vector<std::uint8_t>(pdf.begin(), pdf.end())});
        },
        print_layout());
  });
}

// ---- downloads ----

// The folder the engine writes downloads into until the program moves them: this user's alone.
Result<QString> prepared_folder(const QString& folder) {
  if (!QDir().mkpath(folder)) return fail("Couldn't create the download folder " + local_path(folder));
  if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
    return fail("Couldn't make the download folder " + local_path(folder) + " private");
  }
  return folder;
}

std::string stop_reason(const QWebEngineDownloadRequest& request) {
  if (request.state() == QWebEngineDownloadRequest::DownloadCancelled) return "the download was cancelled";
  return request.interruptReasonString().toStdString();
}

void take_download(QWebEngineDownloadRequest* request, const QString& private_folder) {
  auto* window = request->page() ? qobject_cast<WebViewWindow*>(QWebEngineView::forPage(request->page())) : nullptr;
  if (!window || !window->spec().on_download) {
    if (window) tell_console(window->shell_page(), "[Download] This window takes no downloads.");
    request->cancel();
    return;
  }
  const EngineDownload download{request->url().toString(QUrl::FullyEncoded).toStdString(),
                                request->suggestedFileName().toStdString()};
  DownloadEndHandler end = window->spec().on_download(window->ref(), download);
  if (!end) {
    request->cancel();
    return;
  }
  auto folder = prepared_folder(private_folder);
  if (!folder) {
    request->cancel();
    end(Failure{std::move(folder).error()});
    return;
  }
  request->setDownloadDirectory(*folder);
  // A name of the shell's own: the server's name may be anything, and is the program's to use.
  request->setDownloadFileName(QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(request->id()));
  // A download ends completed, cancelled or interrupted; an interruption the engine could resume
  // later ends it all the same (the page has no way to resume it).
  const auto on_change = [request, end = std::make_shared<DownloadEndHandler>(std::move(end))] {
    const auto state = request->state();
    if (!*end || state == QWebEngineDownloadRequest::DownloadRequested ||
        state == QWebEngineDownloadRequest::DownloadInProgress) {
      return;
    }
    const DownloadEndHandler ended = std::exchange(*end, nullptr);
    const QString path = QDir(request->downloadDirectory()).filePath(request->downloadFileName());
    if (state == QWebEngineDownloadRequest::DownloadCompleted) {
      ended(local_path(path));
    } else {
      const std::string reason = stop_reason(*request);
      if (state == QWebEngineDownloadRequest::DownloadInterrupted) request->cancel();
      QFile::remove(path);
      ended(fail(reason));
    }
    request->deleteLater();
  };
  QObject::connect(request, &QWebEngineDownloadRequest::stateChanged, request, on_change);
  QObject::connect(request, &QWebEngineDownloadRequest::isFinishedChanged, request, on_change);
  request->accept();
}

}  // namespace

void answer_engine_requests(WebViewWindow& window) {
  refuse_what_pages_may_ask(window.shell_page());
  print_on_request(window);
}

void route_engine_downloads(QWebEngineProfile& profile, const QString& private_folder) {
  QObject::connect(&profile, &QWebEngineProfile::downloadRequested, &profile,
                   [private_folder](QWebEngineDownloadRequest* request) { take_download(request, private_folder); });
}

}  // namespace brenvo::shell::qt
