/*
 * Prepares and clears away the surroundings in which a test can run the demo program. SetUp
 * creates the device root before pointing the file system at it, then installs the demo's resource
 * tables; the tests themselves start m_app. TearDown restores the previous tables only after the
 * windows are gone, and deletes the directory last.
 */
#pragma once

#include "tests/support/UiTest.h"

#include "tests/ui/demo/DemoApp.h"
#include "tests/ui/demo/DemoResources.h"

#include "platform/kernel/DeviceFileSystem.h"
#include "platform/ui/ResourceTables.h"

#include <filesystem>
#include <string>
#include <unistd.h>

// The demonstration program of tests/ui on the headless screen, in a
// device root of its own, for the script player's tests.
class DemoProgramTest : public UiTest {
protected:
    explicit DemoProgramTest(std::string name) : m_name(std::move(name)) {}
    void SetUp() override
    {
        UiTest::SetUp();
        m_dir = std::filesystem::temp_directory_path() / ("tvk-" + m_name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir / "root");
        ASSERT_TRUE(DeviceFileSystem::SetRoot(m_dir / "root"));
        m_previous = ResourceTables::SetCurrent(&demo::Tables());
    }
    void TearDown() override
    {
        // A program that has already ended, by a quit command for instance, has no main window
        // left to destroy.
        if (CWnd* main = AfxGetMainWnd())
            main->DestroyWindow();
        UiTest::TearDown();
        ResourceTables::SetCurrent(m_previous);
        std::filesystem::remove_all(m_dir);
    }

    std::string m_name;
    std::filesystem::path m_dir;
    const ResourceTables* m_previous = nullptr;
    demo::DemoApp m_app;
};
