#pragma once

#include "tests/support/Fixtures.h"

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace QuorvelTest {

// A small HTTP/1.0 server on 127.0.0.1 for engine tests: serves the files below Root and
// any routes added in memory. Each connection is answered on its own thread and closed.
class TLoopbackServer {
public:
  explicit TLoopbackServer(std::filesystem::path Root = {});
  ~TLoopbackServer();
  TLoopbackServer(const TLoopbackServer&) = delete;
  TLoopbackServer& operator=(const TLoopbackServer&) = delete;

  int Port() const { return FPort; }
  // http://127.0.0.1:PORT + Path
  std::string Url(const std::string& Path) const;
  // Serves Body at Path; Headers are extra header lines ("Name: value"), DelayMs a wait
  // before the answer.
  void Route(const std::string& Path, std::string Body, std::string ContentType = "text/html",
             std::vector<std::string> Headers = {}, int DelayMs = 0);
  // Answers Path with Response as it stands (status line, headers and body) after DelayMs;
  // an empty Response resets the connection. The shutdown ends the delay.
  void RouteRaw(const std::string& Path, std::string Response, int DelayMs = 0);
  // The request paths seen so far, in order.
  std::vector<std::string> Requests() const;
  // The request lines and header lines of the requests seen so far, in the same order.
  std::vector<std::string> RequestHeads() const;

private:
  struct TRoute {
    std::string Body, ContentType;
    std::vector<std::string> Headers;
    int DelayMs = 0;
    bool Raw = false;
  };
  // Waits DelayMs, or less when the server is stopping; false when it is.
  bool Delay(int DelayMs);
  void Reset(int Socket);
  void Accept();
  void Answer(int Socket);
  void Close(int Socket);

  std::filesystem::path FRoot;
  int FListener = -1;
  int FPort = 0;
  bool FStopping = false;
  mutable std::mutex FLock;
  std::condition_variable FStopped;
  std::map<std::string, TRoute> FRoutes;
  std::vector<std::string> FRequests;
  std::vector<std::string> FHeads;
  std::vector<std::thread> FWorkers;
  // Connections still open: a client that keeps one idle must not hold up the shutdown.
  std::set<int> FOpen;
  std::thread FAcceptor;
};

} // namespace QuorvelTest
