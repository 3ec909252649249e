/* A version server on 127.0.0.1 for scripts/test-extra-update.sh.
   Usage: reply-server <port file> <request file> answer <body> | silent | closed
   It listens on a port of the system's choice and writes that port to the port file. "answer"
   serves every connection: it appends the request (up to its empty line) to the request file and
   replies 200 with the body. "silent" accepts and never answers. "closed" closes the port again
   at once and ends, so that connecting to it fails. Runs until it is killed. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static void writePort(const char* path, int port)
{
    char tmp[4096];
    snprintf(tmp, sizeof tmp, "%s.tmp", path);
    FILE* f = fopen(tmp, "w");
    if (!f)
        exit(1);
    fprintf(f, "%d\n", port);
    fclose(f);
    rename(tmp, path); /* the script never sees half a number */
}

static void appendRequest(int client, const char* path)
{
    char request[8192];
    size_t size = 0;
    while (size + 1 < sizeof request) {
        ssize_t got = recv(client, request + size, 1, 0);
        if (got != 1)
            break;
        size++;
        if (size >= 4 && memcmp(request + size - 4, "\r\n\r\n", 4) == 0)
            break;
    }
    FILE* f = fopen(path, "ab");
    if (f) {
        fwrite(request, 1, size, f);
        fclose(f);
    }
}

int main(int argc, char** argv)
{
    if (argc < 4 || (strcmp(argv[3], "answer") == 0 && argc < 5)) {
        fprintf(stderr, "usage: reply-server <port file> <request file> answer <body> | silent | closed\n");
        return 2;
    }
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || bind(listener, (struct sockaddr*)&address, sizeof address) != 0 || listen(listener, 8) != 0 ||
        getsockname(listener, (struct sockaddr*)&address, &size) != 0) {
        perror("reply-server");
        return 1;
    }
    if (strcmp(argv[3], "closed") == 0) {
        close(listener);
        writePort(argv[1], ntohs(address.sin_port));
        return 0;
    }
    writePort(argv[1], ntohs(address.sin_port));
    for (;;) {
        int client = accept(listener, NULL, NULL);
        if (client < 0)
            continue;
        appendRequest(client, argv[2]);
        if (strcmp(argv[3], "silent") == 0)
            continue; /* held open, never answered */
        char reply[4096];
        int n =
            snprintf(reply, sizeof reply, "HTTP/1.1 200 OK\r\nContent-Length: %zu\r\n\r\n%s", strlen(argv[4]), argv[4]);
        if (n > 0 && (size_t)n < sizeof reply)
            send(client, reply, (size_t)n, MSG_NOSIGNAL);
        close(client);
    }
}
