#pragma once
// A tiny HTTP server on 127.0.0.1 for the update tests: each path answers
// with a fixed status and body; a response can announce more bytes than it
// sends (a broken connection). It runs on the test's own event loop, so it
// answers while the code under test waits for its download.
#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <string>

class LocalHttpServer {
public:
    struct Response {
        int Status = 200;
        QByteArray Body;
        qint64 AnnouncedLength = -1;  // -1: the body's own length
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
            const qint64 announced = r.AnnouncedLength >= 0 ? r.AnnouncedLength : r.Body.size();
            QByteArray head = "HTTP/1.1 " + QByteArray::number(r.Status) + " Answer\r\n";
            head += "Content-Type: application/octet-stream\r\n";
            head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
            head += "Connection: close\r\n\r\n";
            socket->write(head + r.Body);
            socket->disconnectFromHost();
        });
    }
    QTcpServer server_;
    std::map<std::string, Response> routes_;
    std::map<std::string, int> hits_;
};
