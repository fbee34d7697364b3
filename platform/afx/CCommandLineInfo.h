#pragma once

// What the command line asks for at start-up: normally a new document.
class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FileNothing };
    virtual ~CCommandLineInfo() = default;
    ShellCommand m_nShellCommand = FileNew;
};
