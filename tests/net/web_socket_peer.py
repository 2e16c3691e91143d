"""A WebSocket server that shares no code with the runtime: web_socket_peer.py [PEM_FILE].

It greets with a certify text and echoes, except that the text "drop" closes the connection, that
the text "flood COUNT PAYLOAD" is answered by COUNT binary messages as fast as the client takes
them, and that a binary message is echoed in two, cut behind its third byte.

Each message of a flood is one frame of a plain message "a", numbered in turn from 0 (modulo
65536), with PAYLOAD bytes. A flood gives up once the client has taken nothing for a minute.
"""
import asyncio
import ssl
import sys

import websockets


def frame(index, payload):
    body = b"\x01a" + (index % 65536).to_bytes(2, "big") + payload
    return len(body).to_bytes(2, "big") + body


def binary_message(data):
    # A server's messages are not masked.
    if len(data) < 126:
        return bytes([0x82, len(data)]) + data
    if len(data) < 65536:
        return bytes([0x82, 126]) + len(data).to_bytes(2, "big") + data
    return bytes([0x82, 127]) + len(data).to_bytes(8, "big") + data


def stream(count, payload):
    """The bytes of a flood, in blocks of whole messages, of at most 64 KiB or one message."""
    message = lambda index: binary_message(frame(index, payload))
    cycle, size = min(count, 65536), len(message(0))
    if size * cycle > 1 << 23:
        yield from map(message, range(count))
        return
    # The numbers repeat, and so do the bytes: small messages go out from one cycle made before, so
    # that they outrun the client by far.
    # Cut between messages, so that the library's own pings can come between two blocks.
    data, step = memoryview(b"".join(map(message, range(cycle)))), 65536 // size * size
    for left in range(size * count, 0, -len(data)):
        for start in range(0, min(len(data), left), step):
            yield data[start:min(start + step, left)]


async def flood(socket, count, size):
    # Written past the library, which would frame each message by itself.
    for block in stream(count, b"p" * size):
        socket.transport.write(block)
        await asyncio.wait_for(socket.drain(), 60)


async def serve(socket):
    await socket.send("send_pk?=0&R=5&S=-6")
    async for message in socket:
        if message == "drop":
            return
        if isinstance(message, str) and message.startswith("flood "):
            await flood(socket, *map(int, message.split()[1:]))
            continue
        if isinstance(message, bytes) and len(message) > 3:
            await socket.send(message[:3])
            message = message[3:]
        await socket.send(message)


async def main():
    tls = None
    if len(sys.argv) > 1:
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(sys.argv[1])
    # No keep-alive pings: a client that a flood holds back would answer them too late.
    server = await websockets.serve(serve, "127.0.0.1", 0, ssl=tls, ping_interval=None)
    print(server.sockets[0].getsockname()[1], "ready", flush=True)
    await asyncio.Future()


asyncio.run(main())
