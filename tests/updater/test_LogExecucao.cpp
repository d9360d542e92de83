#include "updater/LogExecucao.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(LogExecucao, ArquivoSalvoByteAByte)
{
  TLogExecucao log;
  QStringList lMostradas;
  log.AoAdicionar = [&](const QString& s) { lMostradas.append(s); };
  log.Adiciona(u"47649/E01 - 35180834128745000152550010000476491552806942 OK."_qs);
  log.Adiciona(u"           - 35180834128745000152550010000476051695511860 NOK. Nota Fiscal não encontrada."_qs);
  log.Adiciona(u"1.1/500/S01 - OK €"_qs);
  EXPECT_EQ(lMostradas, log.Linhas());

  QTemporaryDir pasta;
  const QString sArquivo = pasta.filePath(sArquivoLogPadrao);
  ASSERT_EQ(sArquivoLogPadrao, u"AtualizaDadosXMLEntradaNota.log"_qs);
  // An older file of the same name is replaced.
  {
    QFile antigo(sArquivo);
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write(QByteArray(500, 'x'));
  }
  ASSERT_TRUE(log.Salva(sArquivo));
  QFile arq(sArquivo);
  ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
  const QByteArray baEsperado =
      "47649/E01 - 35180834128745000152550010000476491552806942 OK.\r\n"
      "           - 35180834128745000152550010000476051695511860 NOK. Nota Fiscal n\xe3o encontrada.\r\n"
      "1.1/500/S01 - OK \x80\r\n";
  EXPECT_EQ(arq.readAll(), baEsperado);
}

TEST(LogExecucao, LimpezaEPastaInexistente)
{
  TLogExecucao log;
  int iLimpezas = 0;
  log.AoLimpar = [&] { ++iLimpezas; };
  log.Adiciona(u"linha"_qs);
  log.Limpa();
  EXPECT_TRUE(log.Vazio());
  EXPECT_EQ(iLimpezas, 1);
  EXPECT_TRUE(log.TextoArquivo().isEmpty());

  log.Adiciona(u"linha"_qs);
  QString sErro;
  EXPECT_FALSE(log.Salva(u"/nao/existe/AtualizaDadosXMLEntradaNota.log"_qs, &sErro));
  EXPECT_TRUE(sErro.startsWith(u"Não foi possível gravar o arquivo [/nao/existe/"_qs)) << sErro.toStdString();
}

TEST(LogExecucao, CabecalhoPorTipo)
{
  EXPECT_EQ(CabecalhoLog(tiPecas), u"Nota/Transação       Chave NFe                                  Mensagem"_qs);
  EXPECT_EQ(CabecalhoLog(tiVeiculos), CabecalhoLog(tiPecas));
  EXPECT_EQ(CabecalhoLog(tiServicos), u"Revenda/Nota/Transação      Mensagem"_qs);
}

} // namespace
