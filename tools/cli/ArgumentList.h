#pragma once

#include <string>
#include <vector>

namespace cli {

// Walks a command line the way users of command-line tools expect:
// "--name value" and "--name=value" alike, "-" as an ordinary argument
// (standard input or output), "--" ending the options. A value is never
// taken from an argument that is itself an option, so a forgotten value
// is an error instead of a file named after the next option.
class ArgumentList {
public:
    explicit ArgumentList(std::vector<std::string> args) : m_args(std::move(args)) {}

    // Steps to the next argument; false after the last.
    bool Next();
    // The current argument is an option (its name is Current()).
    bool IsOption() const { return m_isOption; }
    // The option's name without any "=value", or the ordinary argument.
    const std::string& Current() const { return m_current; }
    // Arguments taken so far, the current one and its value included.
    std::size_t Consumed() const { return m_next; }

    // For an option without a value: false, with the reason, when one was
    // given as "--name=value".
    bool NoValue(std::string& error) const;
    // For an option whose value is optional, given only as "--name=value":
    // whether there is one, and it.
    bool InlineValue(std::string& out) const
    {
        if (m_hasInlineValue)
            out = m_inlineValue;
        return m_hasInlineValue;
    }
    // The option's value, from "=value" or the next argument. "-" is taken;
    // another argument starting with "-" is taken only as a number when
    // numeric is set ("--cal -3"), else the value is missing.
    bool Value(std::string& out, std::string& error, bool numeric = false);
    // A decimal value (see ParseDecimal); the error names the option.
    bool Decimal(double& out, std::string& error);

private:
    std::vector<std::string> m_args;
    std::size_t m_next = 0;
    std::string m_current;
    std::string m_inlineValue;
    bool m_hasInlineValue = false;
    bool m_isOption = false;
    bool m_optionsEnded = false;
};

}  // namespace cli
