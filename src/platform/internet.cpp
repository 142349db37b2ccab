#include "platform/internet.h"

#include <algorithm>
#include <climits>

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "platform/event_pump.h"
#include "platform/qt_text.h"

namespace {

constexpr int BlockSize = 1024;
constexpr int TransferTimeoutMs = 30000;  // a server that stops answering ends the download
// What the network may hold for us before we take it: a fast server cannot
// fill the memory while the file is written block by block.
constexpr qint64 ReadBufferBytes = 64 * 1024;

QPointer<QNetworkReply> RunningReply;

QNetworkAccessManager& Network() {
    static QNetworkAccessManager* manager = new QNetworkAccessManager;  // lives as long as the program
    return *manager;
}

}  // namespace

HttpResult HttpDownload(const std::string& url, const std::string& localPath, int64_t maxBytes,
                        const std::function<void(int64_t)>& block, int64_t deadlineMs) {
    HttpResult result;
    const QString path = PathToQString(localPath);
    if (QFile::exists(path) && !QFile::remove(path)) {
        result.Error = "the old file cannot be deleted";
        return result;
    }
    const QUrl address(ToQString(url), QUrl::StrictMode);
    const QString scheme = address.scheme();
    if (!address.isValid() || (scheme != "http" && scheme != "https") || address.host().isEmpty()) {
        result.Error = "not an http or https address";
        return result;
    }
    if (RunningReply) {
        result.Error = "a download is running";
        return result;
    }
    QFile file(path);
    // NewOnly: a file that appears in between is never written through.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        result.Error = "the file cannot be created";
        return result;
    }

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(TransferTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("OrvantelleLet"));
    QNetworkReply* reply = Network().get(request);
    reply->setReadBufferSize(ReadBufferBytes);
    RunningReply = reply;

    bool writeFailed = false, tooLong = false, overdue = false;
    QEventLoop loop;
    // The transfer timeout restarts with every byte: a server that sends one
    // now and then would hold the download for ever without a deadline of its own.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        overdue = true;
        reply->abort();
    });
    if (deadlineMs > 0) deadline.start(static_cast<int>(std::min<int64_t>(deadlineMs, INT_MAX)));
    auto drain = [&] {
        while (reply->bytesAvailable() > 0 && !writeFailed && !tooLong) {
            const QByteArray bytes = reply->read(BlockSize);
            if (bytes.isEmpty()) break;
            if (file.write(bytes) != bytes.size()) {
                writeFailed = true;
                break;
            }
            result.Received += bytes.size();
            if (maxBytes > 0 && result.Received > maxBytes) tooLong = true;
            if (block) block(result.Received);
        }
        if (writeFailed || tooLong) reply->abort();
    };
    // A file announced longer than allowed is refused before its first byte.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (maxBytes > 0 && announced.isValid() && announced.toLongLong() > maxBytes && !tooLong) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(Pump.TickDepth > 0 ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    deadline.stop();
    drain();

    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) result.AnnouncedLength = length.toLongLong();
    const bool networkOk = reply->error() == QNetworkReply::NoError;
    RunningReply = nullptr;
    reply->deleteLater();
    const bool closed = file.flush() && (file.close(), file.error() == QFileDevice::NoError);

    if (writeFailed || !closed)
        result.Error = "the file cannot be written";
    else if (tooLong)
        result.Error = "more bytes than expected";
    else if (overdue)
        result.Error = "the download took too long";
    else if (!networkOk)
        result.Error = "the connection failed";
    else if (result.Status != 200)
        result.Error = "the server answered " + std::to_string(result.Status);
    else if (result.AnnouncedLength >= 0 && result.AnnouncedLength != result.Received)
        result.Error = "the file arrived incomplete";
    else
        result.Complete = true;
    if (!result.Complete) QFile::remove(path);
    return result;
}

// The abort makes the waiting HttpDownload leave its loop and report a failed connection.
void AbortHttpDownload() {
    if (RunningReply) RunningReply->abort();
}

bool HttpDownloadRunning() { return !RunningReply.isNull(); }

struct Md5Digest::Impl {
    QCryptographicHash hash{QCryptographicHash::Md5};
};

Md5Digest::Md5Digest() : impl_(std::make_unique<Impl>()) {}
Md5Digest::~Md5Digest() = default;

void Md5Digest::Add(const char* data, size_t size) {
    impl_->hash.addData(QByteArrayView(data, static_cast<qsizetype>(size)));
}

std::string Md5Digest::HexText() { return impl_->hash.result().toHex().toUpper().toStdString(); }

std::function<bool(const std::string&, bool)> DesktopOpener;

bool OpenWithDesktop(const std::string& target, bool isLocalPath) {
    if (DesktopOpener) return DesktopOpener(target, isLocalPath);
    // fromLocalFile keeps characters such as # or % in a path literal, where parsing the text as a
    // URL would give them a meaning.
    const QUrl url = isLocalPath ? QUrl::fromLocalFile(PathToQString(target)) : QUrl(ToQString(target));
    if (!url.isValid()) return false;
    return QDesktopServices::openUrl(url);
}
