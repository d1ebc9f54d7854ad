/*
 * Registers the shell's local URL scheme with the web engine and answers its requests from the
 * asset source. A GET for a path the source holds is answered with that text as HTML; any other
 * request fails as not found.
 */
#include "shell/qt/window/local_scheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "context/assets.h"

namespace brenvo::shell::qt {
namespace {

QByteArray scheme_name() {
  return QByteArray(kLocalScheme.data(), static_cast<qsizetype>(kLocalScheme.size()));
}

}  // namespace

void register_local_scheme() {
  QWebEngineUrlScheme scheme(scheme_name());
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // A secure context like https, but no access to local files and nothing fetched across origins.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
}

bool is_local_page_url(const QUrl& url) { return url.scheme().toUtf8() == scheme_name(); }

void LocalSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QString path = job->requestUrl().path(QUrl::FullyDecoded);
  std::optional<std::string> page;
  // With no asset source, or for any method other than GET, page stays empty and the request fails
  // below.
  if (assets_ && job->requestMethod() == "GET") page = assets_->get(path.toStdString());
  if (!page) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // Parented to the job, so the buffer stays alive while the reply is read and is destroyed along
  // with the job.
  auto* body = new QBuffer(job);
  body->setData(page->data(), static_cast<qsizetype>(page->size()));
  job->reply("text/html", body);
}

}  // namespace brenvo::shell::qt
