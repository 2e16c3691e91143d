"""A WebSocket server that shares no code with the runtime: web_socket_peer.py [PEM_FILE].

It greets with a certify text and echoes, except that the text "drop" closes the connection and
that a binary message is echoed in two, cut behind its third byte.
"""
import asyncio
import ssl
import sys

import websockets


async def serve(socket):
    await socket.send("send_pk?=0&R=5&S=-6")
    async for message in socket:
        if message == "drop":
            return
        if isinstance(message, bytes) and len(message) > 3:
            await socket.send(message[:3])
            message = message[3:]
        await socket.send(message)


async def main():
    tls = None
    if len(sys.argv) > 1:
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(sys.argv[1])
    server = await websockets.serve(serve, "127.0.0.1", 0, ssl=tls)
    print(server.sockets[0].getsockname()[1], "ready", flush=True)
    await asyncio.Future()


asyncio.run(main())
