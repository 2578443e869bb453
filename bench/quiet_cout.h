// Sends std::cout nowhere for a scope: the reader and the viewer report every
// step on standard output, and writing that report is not what is measured.
#ifndef QUIET_COUT_H
#define QUIET_COUT_H

#include <iostream>
#include <streambuf>

class QuietCout {
public:
    QuietCout() : saved_(std::cout.rdbuf(&null_)) {}
    ~QuietCout() { std::cout.rdbuf(saved_); }
    QuietCout(const QuietCout&) = delete;
    QuietCout& operator=(const QuietCout&) = delete;

private:
    class NullBuffer : public std::streambuf {
    protected:
        int overflow(int c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    };
    NullBuffer null_;
    std::streambuf* saved_;
};

#endif
