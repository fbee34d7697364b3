/*
 * Gives each web server test its own temporary directory as the device file system's root, and
 * starts a real HTTP server over ports that the test controls. SetUp moves the root before a test
 * writes any file; the test then lays out its files, starts the server and sends requests through
 * Client or PostJson, which ask the running server for its port and so need it started first.
 * TearDown stops the server while the ports are still alive.
 */
#pragma once

#include "host/web/FrameStore.h"
#include "host/web/SystemDeviceRoot.h"
#include "host/web/WebServer.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/web/FakePorts.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>

// A server on 127.0.0.1 and a free port, over fake ports and a fresh
// device root.
class WebServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path() / "root", &error)) << error;
        root = DeviceFileSystem::Root();
    }
    void TearDown() override
    {
        if (server)
            server->Stop();
    }

    void Serve(web::WebServerOptions options = Quick(), const std::string& token = "")
    {
        server =
            std::make_unique<web::WebServer>(web::WebPorts{&frames, &input, &jacket, &meter, &deviceRoot}, options);
        std::string error;
        ASSERT_TRUE(server->Start("127.0.0.1", 0, token, error)) << error;
        ASSERT_GT(server->Port(), 0);
    }
    static web::WebServerOptions Quick()
    {
        web::WebServerOptions o;
        o.frameWait = std::chrono::milliseconds(50);
        return o;
    }
    std::unique_ptr<httplib::Client> Client() const
    {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", server->Port());
        c->set_read_timeout(30, 0);
        return c;
    }
    httplib::Result PostJson(const std::string& path, const std::string& body) const
    {
        return Client()->Post(path.c_str(), body, "application/json");
    }

    TempDir dir;
    std::filesystem::path root;
    web::FrameStore frames;
    FakeInput input;
    FakeJacket jacket;
    FakeMeter meter;
    web::SystemDeviceRoot deviceRoot;
    // Declared after the ports whose addresses it is given, so that it is destroyed before them.
    std::unique_ptr<web::WebServer> server;
};
