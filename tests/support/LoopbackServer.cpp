/*
 * Serves canned responses and files over HTTP on the loopback address. The constructor starts one
 * thread that accepts connections, and each connection gets a worker that reads one request,
 * records it, answers from the routes or else from a file under FRoot, and closes. FLock guards
 * the routes, the records and the set of open sockets; it isn't held while a worker reads or
 * sends, so a slow client doesn't hold up the others. The destructor relies on the order of its
 * steps to end all the threads.
 */
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace QuorvelTest {

namespace {
std::string ContentTypeOf(const std::filesystem::path& File) {
  const std::string Ext = File.extension().string();
  if (Ext == ".html" || Ext == ".htm")
    return "text/html; charset=utf-8";
  if (Ext == ".css")
    return "text/css";
  if (Ext == ".js")
    return "application/javascript";
  if (Ext == ".png")
    return "image/png";
  return "application/octet-stream";
}

void SendAll(int Socket, const std::string& Data) {
  std::size_t Sent = 0;
  while (Sent < Data.size()) {
    // send may take only part of the data, and MSG_NOSIGNAL turns a client that has gone into an
    // error return instead of a SIGPIPE that could end the test program.
    const ssize_t N = ::send(Socket, Data.data() + Sent, Data.size() - Sent, MSG_NOSIGNAL);
    if (N <= 0)
      return;
    Sent += static_cast<std::size_t>(N);
  }
}
} // namespace

TLoopbackServer::TLoopbackServer(std::filesystem::path Root) : FRoot(std::move(Root)) {
  FListener = ::socket(AF_INET, SOCK_STREAM, 0);
  int On = 1;
  ::setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &On, sizeof On);
  // The port stays 0, which lets the system pick a free one; getsockname then tells which.
  sockaddr_in Addr{};
  Addr.sin_family = AF_INET;
  Addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(FListener, reinterpret_cast<sockaddr*>(&Addr), sizeof Addr) != 0 ||
      ::listen(FListener, 64) != 0)
    throw std::runtime_error("loopback server: cannot listen");
  socklen_t Length = sizeof Addr;
  ::getsockname(FListener, reinterpret_cast<sockaddr*>(&Addr), &Length);
  FPort = ntohs(Addr.sin_port);
  FAcceptor = std::thread([this] { Accept(); });
}

TLoopbackServer::~TLoopbackServer() {
  {
    std::lock_guard Guard(FLock);
    FStopping = true;
  }
  FStopped.notify_all();
  ::shutdown(FListener, SHUT_RDWR);
  ::close(FListener);
  // Once the acceptor has ended no worker can be added, so the list can be walked below without
  // the lock.
  FAcceptor.join();
  {
    // Wakes workers blocked in recv or send. The lock must go before the joins, since a worker
    // takes it in Close to finish.
    std::lock_guard Guard(FLock);
    for (const int Socket : FOpen)
      ::shutdown(Socket, SHUT_RDWR);
  }
  for (auto& W : FWorkers)
    W.join();
}

std::string TLoopbackServer::Url(const std::string& Path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + Path;
}

void TLoopbackServer::Route(const std::string& Path, std::string Body, std::string ContentType,
                            std::vector<std::string> Headers, int DelayMs) {
  std::lock_guard Guard(FLock);
  FRoutes[Path] = TRoute{std::move(Body), std::move(ContentType), std::move(Headers), DelayMs};
}

void TLoopbackServer::RouteRaw(const std::string& Path, std::string Response, int DelayMs) {
  std::lock_guard Guard(FLock);
  FRoutes[Path] = TRoute{std::move(Response), {}, {}, DelayMs, true};
}

// True once the full time has passed, false as soon as the server stops. The wait lets go of
// FLock, so other workers go on meanwhile.
bool TLoopbackServer::Delay(int DelayMs) {
  std::unique_lock Guard(FLock);
  return !FStopped.wait_for(Guard, std::chrono::milliseconds(DelayMs),
                            [this] { return FStopping; });
}

void TLoopbackServer::Reset(int Socket) {
  // Lingering for zero seconds makes close drop the connection with a reset rather than an orderly
  // end.
  const linger Abort{1, 0};
  ::setsockopt(Socket, SOL_SOCKET, SO_LINGER, &Abort, sizeof Abort);
  Close(Socket);
}

std::vector<std::string> TLoopbackServer::Requests() const {
  std::lock_guard Guard(FLock);
  return FRequests;
}

std::vector<std::string> TLoopbackServer::RequestHeads() const {
  std::lock_guard Guard(FLock);
  return FHeads;
}

void TLoopbackServer::Accept() {
  for (;;) {
    const int Socket = ::accept(FListener, nullptr, nullptr);
    std::lock_guard Guard(FLock);
    if (Socket < 0 || FStopping) {
      if (Socket >= 0)
        ::close(Socket);
      return;
    }
    FOpen.insert(Socket);
    FWorkers.emplace_back([this, Socket] { Answer(Socket); });
  }
}

void TLoopbackServer::Answer(int Socket) {
  std::string Request;
  char Buffer[4096];
  while (Request.find("\r\n\r\n") == std::string::npos && Request.size() < 65536) {
    const ssize_t N = ::recv(Socket, Buffer, sizeof Buffer, 0);
    if (N <= 0)
      break;
    Request.append(Buffer, static_cast<std::size_t>(N));
  }
  std::istringstream Line(Request);
  std::string Method, Target;
  Line >> Method >> Target;
  if (Target.empty()) {
    // A connection opened ahead of time and closed unused carries no request.
    Close(Socket);
    return;
  }
  // A target "/a?x=1" is looked up as "/a", while FRequests keeps the query.
  const std::string Path = Target.substr(0, Target.find('?'));

  TRoute Route;
  bool Found = false;
  {
    std::lock_guard Guard(FLock);
    FRequests.push_back(Target);
    FHeads.push_back(Request.substr(0, Request.find("\r\n\r\n")));
    if (auto It = FRoutes.find(Path); It != FRoutes.end()) {
      // A copy, so the delay and the sending run without the lock and a later Route can't change
      // this answer.
      Route = It->second;
      Found = true;
    }
  }
  if (!Found && !FRoot.empty() && Path.starts_with("/") && Path.find("..") == std::string::npos) {
    // The leading slash is dropped because joining an absolute path would discard FRoot.
    std::ifstream File(FRoot / Path.substr(1), std::ios::binary);
    if (File) {
      Route.Body.assign(std::istreambuf_iterator<char>(File), {});
      Route.ContentType = ContentTypeOf(Path);
      Found = true;
    }
  }
  if (Route.DelayMs > 0 && !Delay(Route.DelayMs))
    return Close(Socket);
  if (Route.Raw && Route.Body.empty())
    return Reset(Socket);
  if (Route.Raw) {
    SendAll(Socket, Route.Body);
    ::shutdown(Socket, SHUT_WR);
    return Close(Socket);
  }
  std::string Response = Found ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 404 Not Found\r\n";
  if (!Found)
    Route = TRoute{"not found", "text/plain", {}, 0};
  Response += "Content-Type: " + Route.ContentType + "\r\n";
  Response += "Content-Length: " + std::to_string(Route.Body.size()) + "\r\n";
  for (const auto& H : Route.Headers)
    Response += H + "\r\n";
  Response += "Connection: close\r\n\r\n" + Route.Body;
  SendAll(Socket, Response);
  ::shutdown(Socket, SHUT_WR);
  Close(Socket);
}

void TLoopbackServer::Close(int Socket) {
  // Erased and closed under one lock, so the destructor can't shut down a number the system has
  // meanwhile given to another socket.
  std::lock_guard Guard(FLock);
  FOpen.erase(Socket);
  ::close(Socket);
}

} // namespace QuorvelTest
