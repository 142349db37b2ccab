#pragma once
// A tiny HTTP server on 127.0.0.1 for the update tests: each path answers
// with a fixed status and body; a response can announce more bytes than it
// sends (a broken connection), or stream a huge body that is made while it
// is sent (so the test holds only a small piece of it at a time), or trickle
// its body one byte at a time. It runs on the test's own event loop, so it
// answers while the code under test waits for its download.
#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <map>
#include <string>

class LocalHttpServer {
public:
    struct Response {
        int Status = 200;
        QByteArray Body;
        qint64 AnnouncedLength = -1;  // -1: the body's own length
        qint64 StreamedBytes = 0;     // > 0: this many bytes of filler follow the body
        bool AnnounceLength = true;   // false: no Content-Length, the end of the connection ends the body
        int TrickleMs = 0;            // > 0: the body goes out one byte per this many milliseconds
    };

    LocalHttpServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) Serve(socket);
        });
    }
    bool Listening() const { return server_.isListening(); }
    // "http://127.0.0.1:<port>/"
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/"; }
    void Set(const std::string& path, Response r) { routes_["/" + path] = std::move(r); }
    int Hits(const std::string& path) const {
        auto it = hits_.find("/" + path);
        return it == hits_.end() ? 0 : it->second;
    }
    // Bytes of the body handed to the connections of path so far.
    qint64 Sent(const std::string& path) const {
        auto it = sent_.find("/" + path);
        return it == sent_.end() ? 0 : it->second;
    }

private:
    void Serve(QTcpSocket* socket) {
        auto* buffer = new QByteArray;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const std::string path = first.size() >= 2 ? first[1].toStdString() : "";
            ++hits_[path];
            auto it = routes_.find(path);
            Response r = it != routes_.end() ? it->second : Response{404, "not here", -1};
            const qint64 announced =
                r.AnnouncedLength >= 0 ? r.AnnouncedLength : r.Body.size() + r.StreamedBytes;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(r.Status) + " Answer\r\n";
            head += "Content-Type: application/octet-stream\r\n";
            if (r.AnnounceLength) head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
            head += "Connection: close\r\n\r\n";
            if (r.TrickleMs > 0) {
                socket->write(head);
                Trickle(socket, r.Body, r.TrickleMs, path);
                return;
            }
            socket->write(head + r.Body);
            sent_[path] += r.Body.size();
            if (r.StreamedBytes <= 0) {
                socket->disconnectFromHost();
                return;
            }
            // The filler follows in pieces as the client takes them.
            auto* left = new qint64(r.StreamedBytes);
            QObject::connect(socket, &QObject::destroyed, [left] { delete left; });
            auto more = [this, socket, left, path] {
                static const QByteArray piece(64 * 1024, 'x');
                while (*left > 0 && socket->bytesToWrite() < 4 * piece.size() &&
                       socket->state() == QAbstractSocket::ConnectedState) {
                    const qint64 n = std::min<qint64>(*left, piece.size());
                    socket->write(piece.constData(), n);
                    *left -= n;
                    sent_[path] += n;
                }
                if (*left == 0) {
                    *left = -1;
                    socket->disconnectFromHost();
                }
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
        });
    }
    // A server that is never quite silent: the client's idle timeout never
    // runs out while the body takes body.size() * ms to arrive.
    void Trickle(QTcpSocket* socket, const QByteArray& body, int ms, const std::string& path) {
        auto* timer = new QTimer(socket);
        auto* next = new qsizetype(0);
        QObject::connect(timer, &QObject::destroyed, [next] { delete next; });
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, body, next, path] {
            if (socket->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            if (*next >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.constData() + *next, 1);
            ++*next;
            ++sent_[path];
        });
        timer->start(ms);
    }
    QTcpServer server_;
    std::map<std::string, Response> routes_;
    std::map<std::string, int> hits_;
    std::map<std::string, qint64> sent_;
};
