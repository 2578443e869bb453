// The floor of any reader: read the file through one reused buffer and split
// it at whitespace, counting the tokens, nothing else.
#ifndef READ_SPLIT_H
#define READ_SPLIT_H

#include <string>

struct SplitCount {
    long long tokens = 0;
    long long bytes = 0;  // bytes read
    bool opened = false;
};

// Reads the file in 1 MB blocks into one buffer and counts its
// whitespace-separated tokens (a token cut by a block's end counts once).
SplitCount read_and_split(const std::string& path);

#endif
