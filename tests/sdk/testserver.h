#pragma once
// A local HTTP(S) server for the service clients' tests, on 127.0.0.1 at a free port. Every request
// gets the current reply; requests are recorded with their arrival time.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace nstest {

struct Reply {
    int status = 200;
    std::string body = "{}";
    int delay_ms = 0;   // wait before answering
    bool hold = false;  // answer only once released (or the server stops)
};

struct Received {
    std::string method;
    std::string path;
    std::string body;
    std::chrono::steady_clock::time_point at;
};

class TestServer {
public:
    TestServer();                                                           // plain http
    TestServer(const std::string& cert_file, const std::string& key_file);  // https
    ~TestServer();

    void reply(Reply r);
    void release();  // lets held requests answer
    std::vector<Received> received();
    size_t count();
    // Waits (up to `seconds`) until at least `n` requests arrived.
    bool wait_for(size_t n, double seconds);

    int port() const { return port_; }
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;

private:
    void start();

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    bool https_ = false;
    std::mutex mu_;
    std::condition_variable cv_;
    Reply reply_;
    bool released_ = false;
    std::vector<Received> received_;
};

// A port on 127.0.0.1 where nothing listens.
int closed_port();

}  // namespace nstest
