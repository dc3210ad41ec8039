/*
 * Adds the serve command, which puts the chosen device behind a web server until Ctrl-C or
 * SIGTERM. serveCommand reads the listen address and checks any token given. Where none is given
 * and the host is not loopback, it makes one. It then blocks the two end signals on the calling
 * thread before building the hub and the server, so that any thread they start inherits the block
 * and the signals reach only the sigwait. The hub and the server are destroyed when serveCommand
 * returns, before the old signal mask is put back.
 */
#include "tools/ddhost/native/serve_command.h"

#include <csignal>
#include <iostream>

#include <pthread.h>

#include <CLI/CLI.hpp>

#include "tools/ddhost/option_checks.h"
#include "web/device_hub.h"
#include "web/web_server.h"
#include "workbench/input_text.h"
#include "workbench/language.h"

namespace ddhost {

namespace {

// A token goes into the address as it is.
void checkToken(const std::string& token) {
    // For example, a 7-character token, a 129-character one, or one with a space or a slash fails;
    // 8 to 128 characters drawn only from the listed set pass.
    if (token.size() < 8 || token.size() > 128 ||
        token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~") !=
            std::string::npos)
        throw wb::UsageError("--token takes 8 to 128 letters, digits and - . _ ~");
}

int serveCommand(const Options& options, std::ostream& out) {
    auto listen = web::parseListen(options.serveAt);
    // An empty --token means none was given, so it is not checked here.
    if (!options.token.empty()) checkToken(options.token);
    listen.token = options.token;
    // With no token, a loopback host is served without one, and any other host gets a fresh token,
    // so a token is required there even when none is given.
    if (listen.token.empty() && !web::isLoopback(listen.host)) listen.token = web::newToken();

    // Ctrl-C and SIGTERM end the serving; blocked before any thread starts,
    // so that every thread leaves them to the wait below.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    sigset_t before;
    // before keeps the old mask for Restore to put back.
    pthread_sigmask(SIG_BLOCK, &endSignals, &before);
    struct Restore {
        sigset_t& mask;
        // Runs when serveCommand returns or throws. The hub and the server are declared later, so
        // they are destroyed first, and the signals stay blocked while they shut down.
        ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{before};

    web::HubSettings settings;
    settings.link = options.liveDevice.device;
    settings.language = options.language;
    // Diagnostics from opening the device go to the given stream, or else to standard error.
    web::DeviceHub hub(openDevice(options.liveDevice, options.diagnostics ? *options.diagnostics : std::cerr),
                       settings);
    web::WebServer server(hub, listen);
    out << "Serving the device (" << settings.link << ") at " << server.address() << "\n"
        << "Open that address in a browser; Ctrl-C ends.\n"
        << std::flush;
    int signal = 0;
    // Blocks this thread until SIGINT or SIGTERM arrives; which of the two came is not used, and
    // both end the same way.
    sigwait(&endSignals, &signal);
    out << "Stopped.\n";
    return 0;
}

} // namespace

std::pair<CLI::App*, CommandFunction> addServeCommand(CLI::App& app, Options& options) {
    auto* serve = app.add_subcommand("serve", "Serve the device to a browser: menus, edits, methods, trend");
    addDeviceOptions(*serve, options.liveDevice);
    // kNotEmpty refuses --listen "" instead of treating it as not given.
    serve->add_option("--listen", options.serveAt,
                      "HOST:PORT to listen on; port 0 picks a free one. Beyond loopback a token is needed")
        ->type_name("HOST:PORT")
        ->capture_default_str()
        ->check(kNotEmpty);
    serve->add_option("--token", options.token,
                      "Token every page must show (8 to 128 letters, digits, - . _ ~); one is generated where "
                      "the server listens beyond loopback")
        ->type_name("TEXT");
    serve->add_option("--lang", options.language, "Language of a page until it chooses: " + wb::languageList())
        ->capture_default_str();
    serve->footer(
        "Prints the address to open and serves until Ctrl-C or SIGTERM. The page shows\n"
        "the device's identity and health, its menus with live values, edit forms,\n"
        "method dialogs, upload, compare and download of configuration files and a\n"
        "trend of the measured values. Every page sees the same device; one thing at a\n"
        "time talks to it, and a page asking meanwhile is told what keeps it busy.\n"
        "The device is the simulated transmitter unless --device names another.\n"
        "Exit status: 0 ended by Ctrl-C or SIGTERM; 2 bad input or an address it\n"
        "cannot listen on.");
    return {serve, serveCommand};
}

} // namespace ddhost
