#pragma once
// The PJL variable names the program asks for, the value in a reply, and
// which variable a reply answers.
#include <QString>
#include <string>
#include <vector>

class PJLCommandHandler {
public:
    static const PJLCommandHandler& GetPJLCommandHanlder();

    // The value for `variable`: after its first occurrence, the bytes from the
    // next line feed to the carriage return after it (or the reply's end).
    // Only the first `length` bytes of `reply` count.
    std::string ParsePJL(const std::string& reply, int length, const QString& variable) const;
    // The first name of the table that occurs anywhere in the reply, or "".
    std::string FindCommandofResponse(const std::string& reply) const;

    const std::string& TLI_Command() const { return tli; }
    const std::string& Machine_Name() const { return mechName; }
    const std::string& PrinterOnlineCommand() const { return printOnline; }
    const std::string& SerialNumber() const { return serial; }
    const std::string& Filament_Len() const { return filaLength; }
    const std::string& Filament_Used() const { return filaUsed; }
    const std::string& Filament_Matrial() const { return filaMaterial; }
    const std::string& Filament_Color() const { return filaColor; }

private:
    PJLCommandHandler();

    const std::string tli = "TLI";
    const std::string mechName = "MECHNAME";
    const std::string printOnline = "PRINTONLINE";
    const std::string serial = "SERIAL";
    const std::string filaLength = "FILALENGTH";
    const std::string filaUsed = "FILAUSED";
    const std::string filaMaterial = "FILAMATERIAL";
    const std::string filaColor = "FILACOLOR";
    std::vector<const std::string*> recognised;
};
