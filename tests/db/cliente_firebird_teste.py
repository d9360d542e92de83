"""Firebird's client itself, asked to open databases, and the server each name made it reach.

Usage: FIREBIRD=RAIZ cliente_firebird_teste.py
Listens on three ports of the loopback (each on 127.0.0.1 and ::1), taking every connection and
closing it at once, and prints the ports on its first line. Then reads database names from its
standard input, one a line, until it closes; for each asks the client (libfbclient, through
isc_attach_database, with the name's bytes as given and the locale of the environment) to open it,
and prints the port of the listener that connection reached, or "-" when it reached none of them.
The client reads RAIZ/firebird.conf at its first open: the caller writes it after reading the ports.
"""
import ctypes
import socket
import sys
import threading

cliente = ctypes.CDLL("libfbclient.so.2")
trava = threading.Lock()
alcancadas = []


def escuta(soquete, porta):
    while True:
        conexao, _ = soquete.accept()
        with trava:
            alcancadas.append(porta)
        conexao.close()


portas = []
for _ in range(3):
    ouvinte = socket.socket()
    ouvinte.bind(("127.0.0.1", 0))
    ouvinte.listen()
    porta = ouvinte.getsockname()[1]
    portas.append(porta)
    threading.Thread(target=escuta, args=(ouvinte, porta), daemon=True).start()
    try:
        ouvinte6 = socket.socket(socket.AF_INET6)
        ouvinte6.bind(("::1", porta))
        ouvinte6.listen()
        threading.Thread(target=escuta, args=(ouvinte6, porta), daemon=True).start()
    except OSError:
        pass  # a machine without IPv6 on its loopback
print(" ".join(map(str, portas)), flush=True)

usuario, senha = b"SYSDBA", b"x"
dpb = bytes([1, 28, len(usuario)]) + usuario + bytes([29, len(senha)]) + senha
for linha in sys.stdin.buffer:
    nome = linha.rstrip(b"\n")
    with trava:
        alcancadas.clear()
    status = (ctypes.c_long * 20)()
    banco = ctypes.c_uint(0)
    if cliente.isc_attach_database(status, len(nome), nome, ctypes.byref(banco), len(dpb), dpb) == 0:
        cliente.isc_detach_database(status, ctypes.byref(banco))
    with trava:
        print(alcancadas[0] if alcancadas else "-", flush=True)
