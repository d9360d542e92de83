#pragma once
// Every read of a file a user or a setting names (a message opened, a configuration file, an XML
// document, a certificate, an image): opened without waiting on anything (a pipe in its place
// would hold the caller), a regular file only, of a size that fits what is read, checked before a
// byte is read; read under a shared lock (flock, the write routine's bounded wait: a lock another
// program holds is waited for iEsperaTravaArquivo at most), so that a rewrite in place by a writer
// of this program is seen before or after, never half-way (a file replaced whole by a rename is
// read whole, old or new); refused with the reason in the program's words.

#include <QByteArray>
#include <QIODevice>
#include <QString>

// How much a reader accepts, and what it reads in the user's words.
struct TLimiteLeitura
{
  qint64 iBytes;     // the most the file may hold
  const char* sOQue; // "uma mensagem": told when the file holds more
};

// What the program reads from files: written by hand or by another program, never near these.
inline constexpr TLimiteLeitura LimiteConfiguracao{1024 * 1024, "um arquivo de configuração"};
// A form's saved state, the rows of its grids with it.
inline constexpr TLimiteLeitura LimiteConfiguracaoTela{16 * 1024 * 1024, "uma configuração de tela"};
inline constexpr TLimiteLeitura LimiteControle{1024 * 1024, "um arquivo de controle"};
inline constexpr TLimiteLeitura LimiteMensagem{1024 * 1024, "uma mensagem"};
inline constexpr TLimiteLeitura LimiteCertificado{1024 * 1024, "um certificado digital"};
inline constexpr TLimiteLeitura LimiteTabela{16 * 1024 * 1024, "uma tabela"};
// An NF-e or CT-e of the most items the layouts allow is a few megabytes.
inline constexpr TLimiteLeitura LimiteDocumentoXml{16 * 1024 * 1024, "um documento XML"};
// A picture of the screen's size, uncompressed (a BMP of 1280 by 1024 is some 4 MB).
inline constexpr TLimiteLeitura LimiteImagem{32 * 1024 * 1024, "uma imagem"};
// A file the user attaches to a record of the database.
inline constexpr TLimiteLeitura LimiteAnexo{64 * 1024 * 1024, "um arquivo anexado"};

// The whole content of a file, or of a resource of the program (":/..."), of at most
// Limite.iBytes (one that grows past them while it is read is refused too); false, with the
// reason in sMotivo and baConteudo empty, when it is not read: "é um pipe, não um arquivo comum",
// "o arquivo tem 3,2 GiB, mais que os 1 MiB que uma mensagem pode ter", the system's reason.
bool LeArquivo(const QString& sArquivo, const TLimiteLeitura& Limite, QByteArray& baConteudo, QString& sMotivo);

// Copies the file sOrigem into the device, block by block; false, with the reason in sMotivo, when
// it is not read or written whole. Read as LeArquivo reads, of any size.
bool CopiaConteudo(const QString& sOrigem, QIODevice& Destino, QString& sMotivo);
