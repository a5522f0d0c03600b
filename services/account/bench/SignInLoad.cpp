// Sign-ins per second and their latency with many concurrent clients on loopback, with the
// production password cost (or, with "minimum", the cheapest hash: what the service costs
// beside the hash). One run per backend: SQLite by default; under tests/run_with_postgres.sh the
// helper's server uses a fresh PostgreSQL database.
//   bq_account_load [CLIENTS] [SECONDS] [production|minimum]   (defaults: 64, 10, production)
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "TestAccountServer.h"
#include "account/ServiceDirectory.h"

namespace {

using Clock = std::chrono::steady_clock;

size_t collect(char* bytes, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(bytes, size * count);
    return size * count;
}

// One POST; true when the reply says success. The first few failures
// are described on standard error.
bool post(CURL* curl, const std::string& url, const std::string& body) {
    static std::atomic<int> described{0};
    std::string reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_OK && reply.find("\"success\":true") != std::string::npos) return true;
    if (described++ < 5) {
        std::fprintf(stderr, "bq_account_load: failed: %s\n",
                     result != CURLE_OK ? curl_easy_strerror(result) : reply.substr(0, 200).c_str());
    }
    return false;
}

CURL* client(const std::string& caFile) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    return curl;
}

double percentile(std::vector<double>& sorted, double fraction) {
    if (sorted.empty()) return 0;
    size_t index = static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(index, sorted.size() - 1)];
}

} // namespace

int main(int argc, char** argv) {
    const int clients = argc > 1 ? std::max(1, std::atoi(argv[1])) : 64;
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 10.0;
    const std::string cost = argc > 3 ? argv[3] : "production";
    if (cost != "production" && cost != "minimum") {
        std::fprintf(stderr, "bq_account_load: the cost is production or minimum, not %s\n", cost.c_str());
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);

    // production: libsodium's interactive argon2id cost, as the service runs by default
    bq::account::ServiceSettings settings =
        cost == "minimum" ? bq::account::testing::quickSettings() : bq::account::ServiceSettings{};
    settings.threads = std::max(64, clients + 8);
    bq::account::testing::TestAccountServer server(settings);
    if (!server.ok()) {
        std::fprintf(stderr, "bq_account_load: %s\n", server.error().c_str());
        return 1;
    }
    const std::string game = bq::account::kBramblequoxGameId;
    std::printf("backend %s, %d clients, %.0f s, %s password cost, %u processors\n", server.backend().c_str(),
                clients, seconds, cost.c_str(), std::thread::hardware_concurrency());

    // Every client signs in as its own player.
    {
        CURL* curl = client(server.caFile());
        for (int i = 0; i < clients; ++i) {
            std::string body = "username=player" + std::to_string(i) + "&password=secret&game_id=" + game + "&gender=other";
            if (!post(curl, server.baseUrl() + "account/register", body)) {
                std::fprintf(stderr, "bq_account_load: registration %d failed\n", i);
                return 1;
            }
        }
        curl_easy_cleanup(curl);
    }

    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::atomic<long> failures{0};
    std::latch start(clients + 1);
    Clock::time_point deadline;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            CURL* curl = client(server.caFile());
            const std::string url = server.baseUrl() + "account/login-password";
            const std::string body = "username=player" + std::to_string(i) + "&password=secret&game_id=" + game;
            // The service closes each connection after its reply: every sign-in includes its
            // TCP and TLS set-up, as the game's do.
            start.arrive_and_wait();
            while (Clock::now() < deadline) {
                auto begin = Clock::now();
                bool ok = post(curl, url, body);
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
                if (ok) latencies[static_cast<size_t>(i)].push_back(ms);
                else ++failures;
            }
            curl_easy_cleanup(curl);
        });
    }
    const auto began = Clock::now();
    deadline = began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    start.arrive_and_wait();
    for (auto& thread : threads) thread.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();

    std::vector<double> all;
    for (auto& one : latencies) all.insert(all.end(), one.begin(), one.end());
    std::sort(all.begin(), all.end());
    std::printf("sign-ins %zu in %.1f s: %.1f per second; latency p50 %.1f ms, p99 %.1f ms; failures %ld\n",
                all.size(), elapsed, static_cast<double>(all.size()) / elapsed, percentile(all, 0.50),
                percentile(all, 0.99), failures.load());
    curl_global_cleanup();
    return failures.load() == 0 && !all.empty() ? 0 : 1;
}
