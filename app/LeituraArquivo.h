#pragma once
// Every read of a file a user or a setting names (a message opened, a configuration file, an XML
// document, a certificate, an image): opened without waiting on anything (a pipe in its place
// would hold the caller), a regular file only, of a size that fits what is read, checked before a
// byte is read; read old or new, never half-way, and never held up by a program that may only read
// the file: under a lock of its bytes for reading that only a writer's lock holds off (a rewrite
// in place by a writer of this program; the write routine's bounded wait, GravacaoArquivo.h), and
// kept only when the file stood still while it was read (the same size, modification and change
// times before and after), so that another program's rewrite without a lock is read again, or
// refused (a file replaced whole by a rename is read whole, old or new). What such a rewrite leaves
// while it pauses is known where the read can know it: a file read empty, or shorter than when the
// read opened it, or seen changing, that changed less than a second ago is watched until it stood
// still a second (of the machine's running, not of a quiet machine's clock) before it is
// believed, the window painting meanwhile (a rewrite that pauses
// longer, or that pauses once it holds as many bytes as the file held at the open, is read as it
// stands). Refused with the reason in the program's words.

#include <QByteArray>
#include <QIODevice>
#include <QString>

// How much a reader accepts, and what it reads in the user's words.
struct TLimiteLeitura
{
  qint64 iBytes;     // the most the file may hold
  const char* sOQue; // "um certificado digital": told when the file holds more
};

// What the program reads from files: written by hand or by another program, never near these.
inline constexpr TLimiteLeitura LimiteConfiguracao{1024 * 1024, "um arquivo de configuração"};
// A form's saved state, the rows of its grids with it.
inline constexpr TLimiteLeitura LimiteConfiguracaoTela{16 * 1024 * 1024, "uma configuração de tela"};
inline constexpr TLimiteLeitura LimiteControle{1024 * 1024, "um arquivo de controle"};
inline constexpr TLimiteLeitura LimiteCertificado{1024 * 1024, "um certificado digital"};
inline constexpr TLimiteLeitura LimiteTabela{16 * 1024 * 1024, "uma tabela"};
// An NF-e or CT-e of the most items the layouts allow is a few megabytes.
inline constexpr TLimiteLeitura LimiteDocumentoXml{16 * 1024 * 1024, "um documento XML"};
// A picture of the screen's size, uncompressed (a BMP of 1280 by 1024 is some 4 MB).
inline constexpr TLimiteLeitura LimiteImagem{32 * 1024 * 1024, "uma imagem"};
// A file the user attaches to a record of the database.
inline constexpr TLimiteLeitura LimiteAnexo{64 * 1024 * 1024, "um arquivo anexado"};

// The whole content of a file, or of a resource of the program (":/..."), of at most
// Limite.iBytes; false, with the reason in sMotivo and baConteudo empty, when it is not read: "é
// um pipe, não um arquivo comum", "o arquivo tem 3,2 GiB, mais que os 1 MiB que um certificado
// digital pode ter", "o arquivo foi alterado por outro programa enquanto era lido" (it never stood
// still over five reads), the end of a wait for it to stand still (a Cancelar), the system's reason.
bool LeArquivo(const QString& sArquivo, const TLimiteLeitura& Limite, QByteArray& baConteudo, QString& sMotivo);

// Copies the file sOrigem into the device, block by block; false, with the reason in sMotivo, when
// it is not read or written whole. Read as LeArquivo reads, of any size: a file that changes while
// it is copied, or while one copied empty or shorter than at its open is watched, is refused, not
// read again.
bool CopiaConteudo(const QString& sOrigem, QIODevice& Destino, QString& sMotivo);
