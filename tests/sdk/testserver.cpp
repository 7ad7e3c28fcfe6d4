/*
 * Runs an httplib server on a thread of its own, so that tests can set the answers and wait for
 * requests to arrive. The handler records a request and copies the current reply under one mutex,
 * then answers outside it. Callers of wait_for and held handlers sleep on the same condition
 * variable, so both arrivals and release() notify all of them. Construction ends only once the
 * server is running.
 */
#include "sdk/testserver.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace nstest {

TestServer::TestServer() : server_(std::make_unique<httplib::Server>()) {
    start();
}

TestServer::TestServer(const std::string& cert_file, const std::string& key_file)
    : server_(std::make_unique<httplib::SSLServer>(cert_file.c_str(), key_file.c_str())), https_(true) {
    start();
}

void TestServer::start() {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Reply r;
        {
            std::unique_lock lock(mu_);
            received_.push_back({req.method, req.path, req.body, std::chrono::steady_clock::now()});
            r = reply_;
            cv_.notify_all();
            // Waiting gives up the mutex, so other requests are still recorded meanwhile. After 20
            // seconds the answer goes out even without a release.
            if (r.hold) cv_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
        }
        if (r.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.delay_ms));
        res.status = r.status;
        res.set_content(r.body, "application/json");
    };
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    // Bound before the thread starts, so the port is known by the time url() can be called.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server: no port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // No wait_until_ready() in this version of the library: poll until it listens.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer() {
    // Comes first, because a handler still on hold would keep the join waiting for up to 20
    // seconds.
    release();
    server_->stop();
    thread_.join();
}

void TestServer::reply(Reply r) {
    std::lock_guard lock(mu_);
    reply_ = std::move(r);
}

void TestServer::release() {
    {
        std::lock_guard lock(mu_);
        // Is not set back, so later replies with hold set go out at once.
        released_ = true;
    }
    cv_.notify_all();
}

std::vector<Received> TestServer::received() {
    std::lock_guard lock(mu_);
    return received_;
}

size_t TestServer::count() {
    std::lock_guard lock(mu_);
    return received_.size();
}

bool TestServer::wait_for(size_t n, double seconds) {
    std::unique_lock lock(mu_);
    // Requests that arrived before the call count too; false means the time ran out.
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return received_.size() >= n; });
}

std::string TestServer::url(const std::string& path, const std::string& host) const {
    return std::string(https_ ? "https://" : "http://") + host + ":" + std::to_string(port_) + path;
}

int closed_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);  // bound, never listened, now closed: connections are refused
    return ntohs(a.sin_port);
}

}  // namespace nstest
