"""SMTP server on 127.0.0.1 for the mail sender's tests (aiosmtpd).

Usage: servidor_smtp_teste.py PASTA MODO CERTIFICADO CHAVE [USUARIO SENHA]
MODO: starttls (STARTTLS offered and required), implicito (TLS from the first byte) or
simples (no TLS offered); or a server that misbehaves, with STARTTLS:
  dados-sem-fim: answers the message's end with a "250-" line every 0.2 s, without end;
  dados-mudo: takes the message and never answers its end;
  dados-recusados: refuses the message at its end ("554 5.7.1 Mensagem recusada") and never
    answers QUIT;
  mail-mudo: never answers MAIL FROM;
  recusa-e-cala: refuses every recipient ("550 5.1.1 Destinatario desconhecido") and never
    answers QUIT;
  quit-mudo: takes the message and never answers QUIT;
  quit-gotejando: takes the message and answers QUIT with a "221-" line every 0.2 s, without end;
  gotejando: no SMTP at all: greets with one byte ("2") every 0.2 s, without end;
  pausa-nos-dados: once 64 KB have come (within the message: the commands before it are far
    shorter) stops reading, its socket's receive buffer kept at 64 KB, prints the line "pausado",
    and reads on when its standard input gives the line "continua".
Or a server of its own (STARTTLS, no login) whose receive buffer is small (SO_RCVBUF 256 KiB: its
system acknowledges what it reads, not the whole message at once):
  lento-P: after "354" reads the message 256 KiB at a time, one read every P ms, then takes it
    ("250 OK"; N.eml holds its size) and answers QUIT;
  surdo: after "354" reads nothing (N.ultimo holds when its system last received a byte of the
    client's, in ms since the epoch, renewed every 10 ms);
  calado-no-fim: reads the message whole and never answers its end; N.tempos holds, in ms since
    the epoch to the microsecond, when its end came and when the client left, each as the server's
    thread saw it and, before that, that less what the thread waited for a processor in the read
    that met it (for the end, its system's time of the last byte when earlier: a wake-up the kernel
    made late, uncounted): the event came between the two.
The pace of 0.2 s is the behaviour tested. Each message received is written to PASTA as N.eml,
with its envelope (sender and recipients, one a line) in N.env; a QUIT received leaves the file quit. Prints the port, then serves
until its standard input closes.
"""
import asyncio
import os
import socket
import ssl
import struct
import sys
import threading
import time
from pathlib import Path

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

pasta = Path(sys.argv[1])
modo = sys.argv[2]
certificado, chave = sys.argv[3], sys.argv[4]
usuario = sys.argv[5] if len(sys.argv) > 5 else ""
senha = sys.argv[6] if len(sys.argv) > 6 else ""


class Gravador:
    def __init__(self):
        self.n = 0

    async def handle_DATA(self, server, session, envelope):
        if modo == "dados-recusados":
            return "554 5.7.1 Mensagem recusada"
        self.n += 1
        (pasta / f"{self.n}.eml").write_bytes(envelope.original_content or envelope.content)
        (pasta / f"{self.n}.env").write_text("\n".join([envelope.mail_from] + list(envelope.rcpt_tos)))
        while modo == "dados-sem-fim" and not server.transport.is_closing():
            await server.push("250-ainda gravando")
            await asyncio.sleep(0.2)  # the pace tested, not a wait for the client
        if modo == "dados-mudo":
            await asyncio.Event().wait()  # silent until the client leaves or the server stops
        return "250 OK"

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if modo == "mail-mudo":
            await asyncio.Event().wait()  # silent until the client leaves or the server stops
        envelope.mail_from = address
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if modo == "recusa-e-cala":
            return "550 5.1.1 Destinatario desconhecido"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        (pasta / "quit").touch()
        if modo in ("recusa-e-cala", "dados-recusados", "quit-mudo"):
            await asyncio.Event().wait()  # silent until the client leaves or the server stops
        while modo == "quit-gotejando" and not server.transport.is_closing():
            await server.push("221-ainda encerrando")
            await asyncio.sleep(0.2)  # the pace tested, not a wait for the client
        return "221 Bye"


def autenticador(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.login.decode() == usuario \
            and auth_data.password.decode() == senha:
        (pasta / "autenticado").write_text(usuario)
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False)


pausadas = []  # how each connection that paused reads on


class SmtpQuePausa(SMTP):
    """pausa-nos-dados: what comes once paused is held, the transport told again to stop reading
    (the stream's own flow control may resume it), and handed over when reading goes on."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.recebidos = 0
        self.retidos = None

    def data_received(self, data):
        if self.retidos is None and self.recebidos < 65536 <= self.recebidos + len(data):
            self.retidos = []
            pausadas.append(self.retoma)
            print("pausado", flush=True)
        self.recebidos += len(data)
        if self.retidos is None:
            super().data_received(data)
            return
        self.retidos.append(data)
        self.transport.pause_reading()

    def retoma(self):
        retidos, self.retidos = self.retidos, None
        if self.transport is None:  # the client left meanwhile
            return
        for data in retidos:
            super().data_received(data)
        self.transport.resume_reading()


class ControladorNoSoquete(Controller):
    """Serves on a socket already listening: the port is the server's from the start (a free port
    looked up and bound again later may be taken in between by a test run beside it)."""

    def __init__(self, soquete, *args, **kwargs):
        self.soquete = soquete
        super().__init__(*args, **kwargs)

    def _create_server(self):
        return self.loop.create_server(self._factory_invoker, sock=self.soquete, ssl=self.ssl_context)

    def factory(self):
        return (SmtpQuePausa if modo == "pausa-nos-dados" else SMTP)(self.handler, **self.SMTP_kwargs)


contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
contexto.load_cert_chain(certificado, chave)

soquete = socket.socket()
if modo == "pausa-nos-dados":
    # Set before listening, so that each connection's window stays small: what the client has sent
    # when reading stops is its own send buffer and little more.
    soquete.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
soquete.bind(("127.0.0.1", 0))
soquete.listen()
porta = soquete.getsockname()[1]


def goteja():
    while True:
        conexao, _ = soquete.accept()
        try:
            while True:
                conexao.send(b"2")
                time.sleep(0.2)  # the pace tested, not a wait for the client
        except OSError:
            conexao.close()


def grava(nome, texto):
    """A file of the server's, whole once it exists (the test reads it as soon as it is there)."""
    (pasta / f"{nome}.parcial").write_text(texto)
    os.replace(pasta / f"{nome}.parcial", pasta / nome)


def espera_de_processador():
    """The seconds this thread has waited for a processor so far (the kernel's count)."""
    with open("/proc/thread-self/schedstat") as arquivo:
        return int(arquivo.read().split()[1]) / 1e9


def ultimo_byte(conexao):
    """When the server's system last received a byte of the client's (seconds since the epoch, to
    the system's tick), however late this thread came to read it."""
    info = conexao.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 136)
    return time.time() - struct.unpack_from("I", info, 52)[0] / 1000  # tcpi_last_data_recv


class Conversa:
    """The server's side of one SMTP conversation, a line at a time, on a socket or its TLS."""

    def __init__(self, conexao):
        self.conexao = conexao
        self.resto = b""

    def diz(self, texto):
        self.conexao.sendall(texto.encode() + b"\r\n")

    def linha(self):
        while b"\r\n" not in self.resto:
            dados = self.conexao.recv(65536)
            if not dados:
                raise ConnectionError("the client left")
            self.resto += dados
        linha, self.resto = self.resto.split(b"\r\n", 1)
        return linha.decode(errors="replace").upper()

    def ate_o_354(self):
        """Greeting, EHLO, STARTTLS, EHLO again, the envelope and DATA, answered."""
        self.diz("220 teste")
        self.linha()
        self.diz("250-teste\r\n250 STARTTLS")
        self.linha()
        self.diz("220 pronto")
        self.conexao = contexto.wrap_socket(self.conexao, server_side=True)
        self.linha()
        self.diz("250 teste")
        while not self.linha().startswith("DATA"):
            self.diz("250 OK")
        self.diz("354 Envie")


def atende(conexao, n):
    conversa = Conversa(conexao)
    conversa.ate_o_354()
    if modo == "surdo":
        # Reads nothing; keeps telling when its system last received a byte of the client's.
        while True:
            grava(f"{n}.ultimo", str(int(ultimo_byte(conversa.conexao) * 1000)))
            time.sleep(0.01)  # the pace of the record, not a wait for the client
    recebido = bytearray(conversa.resto)
    fim = fim_sem_fila = time.time()
    while not recebido.endswith(b"\r\n.\r\n"):
        if modo.startswith("lento-"):
            time.sleep(int(modo.split("-")[1]) / 1000)  # the reading pace tested
            alvo = len(recebido) + 262144
            while len(recebido) < alvo and not recebido.endswith(b"\r\n.\r\n"):
                dados = conversa.conexao.recv(alvo - len(recebido))
                if not dados:
                    return
                recebido += dados
        else:
            fila = espera_de_processador()
            dados = conversa.conexao.recv(65536)
            if not dados:
                return
            recebido += dados
            fim = time.time()
            fim_sem_fila = min(fim - (espera_de_processador() - fila), ultimo_byte(conversa.conexao))
    grava(f"{n}.eml", str(len(recebido)))
    if modo == "calado-no-fim":
        while True:
            fila = espera_de_processador()
            try:
                if not conversa.conexao.recv(65536):
                    break
            except OSError:
                break
        saiu = time.time()
        saiu_sem_fila = saiu - (espera_de_processador() - fila)
        grava(f"{n}.tempos", " ".join(f"{t * 1000:.3f}" for t in (fim_sem_fila, fim, saiu_sem_fila, saiu)))
        return
    conversa.diz("250 OK")
    conversa.linha()
    conversa.diz("221 Bye")


def serve():
    n = 0
    while True:
        conexao, _ = soquete.accept()
        n += 1
        threading.Thread(target=lambda c=conexao, i=n: atende(c, i), daemon=True).start()


if modo in ("surdo", "calado-no-fim") or modo.startswith("lento-"):
    # A connection takes these from here.
    soquete.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 262144)
    threading.Thread(target=serve, daemon=True).start()
    print(porta, flush=True)
    sys.stdin.read()
    sys.exit(0)

if modo == "gotejando":
    threading.Thread(target=goteja, daemon=True).start()
    print(porta, flush=True)
    sys.stdin.read()
    sys.exit(0)

# ready_timeout: the tests' cap on a wait (iEsperaTeste), for a loaded machine; 5 s by default.
argumentos = dict(hostname="127.0.0.1", port=porta, ready_timeout=60, auth_required=bool(usuario),
                  authenticator=autenticador if usuario else None)
if modo == "implicito":
    argumentos.update(ssl_context=contexto, auth_require_tls=False)
elif modo == "simples":
    argumentos.update(auth_require_tls=False)
else:
    argumentos.update(tls_context=contexto, require_starttls=True)
controlador = ControladorNoSoquete(soquete, Gravador(), **argumentos)
controlador.start()
print(porta, flush=True)
for linha in sys.stdin:
    if linha.strip() == "continua":
        while pausadas:
            controlador.loop.call_soon_threadsafe(pausadas.pop())
controlador.stop()
