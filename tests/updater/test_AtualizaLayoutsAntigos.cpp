// The invoice update with documents of the older layouts (3.10 and 2.00), each read by its own
// reader, as the program registers them at start-up.
#include "tests/updater/LinhasDoLog.h"
#include "tests/updater/test_AtualizaBase.h"

#include "fiscal/nfe200/RegistroLeitoresNFe.h"

namespace {

class AtualizaLayoutsAntigos : public AtualizaBase
{
protected:
  AtualizaLayoutsAntigos() { RegistraLeitoresNFe(); }
};

// Layout 3.10, Simples Nacional (CSOSN 101): five parts, one of them twice, each on its own row.
TEST_F(AtualizaLayoutsAntigos, NFe310DoSimplesNacional)
{
  const QString sChave = u"35150300822602000124550010009923461099234656"_qs;
  Nota(992346, sChave);
  Peca(1, u"B17025056"_qs);
  Peca(2, u"1070100752"_qs);
  Peca(3, u"B17040056"_qs);
  Peca(4, u"B18525056"_qs);
  for (const auto& [iOrdem, iItem] : {std::pair{1, 1}, {2, 2}, {3, 1}, {4, 3}, {5, 4}})
    Item(992346, iOrdem, iItem, u"1"_qs);

  ASSERT_TRUE(atualiza.ProcessaXML(Documento(u"samples/nfe-3.10/mod55-nfe.xml"_qs), false))
      << LinhasDoLog(log).join(u'\n').toStdString();
  EXPECT_EQ(LinhasDoLog(log), QStringList{u"992346/E01 - "_qs + sChave + u" OK."_qs});
  EXPECT_EQ(Capa(992346), (QStringList{u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs}));
  for (int iOrdem = 1; iOrdem <= 5; ++iOrdem)
    EXPECT_EQ(ItemGravado(992346, iOrdem), (QStringList{u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"40"_qs,
                                                        QString::number(iOrdem), u"5101"_qs, u"0"_qs, u"101"_qs}))
        << iOrdem;
}

// Layout 3.10 with ICMS-ST: the entry's ICMS and the ST values reach the header and the item.
TEST_F(AtualizaLayoutsAntigos, NFe310ComSubstituicaoTributaria)
{
  const QString sChave = u"35170358716523000119550010000000301000000300"_qs;
  Nota(30, sChave);
  Peca(7, u"2517BCB01"_qs);
  Item(30, 1, 7, u"389.95"_qs);
  const QString sXML = Documento(
      u"samples/nfe-3.10/2017protocoled.xml"_qs,
      {{u"<ICMS00>"_qs, u"<ICMS10>"_qs},
       {u"<CST>00</CST>"_qs, u"<CST>10</CST>"_qs},
       {u"</ICMS00>"_qs, u"<modBCST>4</modBCST><pMVAST>40.00</pMVAST><vBCST>27252.82</vBCST><pICMSST>18.00</pICMSST>"
                         "<vICMSST>2569.55</vICMSST></ICMS10>"_qs},
       {u"<vBCST>0.00</vBCST>"_qs, u"<vBCST>27252.82</vBCST>"_qs},
       {u"<vST>0.00</vST>"_qs, u"<vST>2569.55</vST>"_qs}});

  ASSERT_TRUE(atualiza.ProcessaXML(sXML, false)) << LinhasDoLog(log).join(u'\n').toStdString();
  EXPECT_EQ(LinhasDoLog(log), QStringList{u"30/E01 - "_qs + sChave + u" OK."_qs});
  EXPECT_EQ(Capa(30), (QStringList{u"27252.82"_qs, u"2569.55"_qs, u"19466.3"_qs, u"2335.96"_qs}));
  EXPECT_EQ(ItemGravado(30, 1), (QStringList{u"27252.82"_qs, u"2569.55"_qs, u"19466.3"_qs, u"2335.96"_qs, u"12"_qs,
                                             u"40"_qs, u"1"_qs, u"5101"_qs, u"1"_qs, u"10"_qs}));
}

// Layout 2.00 from a file of the directory mode.
TEST_F(AtualizaLayoutsAntigos, NFe200DeArquivo)
{
  const QString sChave = u"35131060891033000109550010000445251634720505"_qs;
  Nota(44525, sChave);
  Peca(9, u"F211130101000"_qs);
  Item(44525, 1, 9, u"1"_qs);

  ASSERT_TRUE(atualiza.ProcessaXML(ArquivoFixture(u"samples/nfe-2.00/nfe_with_fci.xml"_qs), true))
      << LinhasDoLog(log).join(u'\n').toStdString();
  EXPECT_EQ(LinhasDoLog(log), QStringList{u"44525/E01 - "_qs + sChave + u" OK."_qs});
  EXPECT_EQ(Capa(44525), (QStringList{u"0"_qs, u"0"_qs, u"49.23"_qs, u"5.9"_qs}));
  EXPECT_EQ(ItemGravado(44525, 1), (QStringList{u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"0"_qs, u"40"_qs, u"1"_qs,
                                                u"5101"_qs, u"5"_qs, u"0"_qs}));
}

// A broken document of an older layout updates nothing.
TEST_F(AtualizaLayoutsAntigos, DocumentoQuebradoNaoAtualiza)
{
  Nota(30, u"35170358716523000119550010000000301000000300"_qs);
  const QString sQuebrado = Documento(u"samples/nfe-3.10/2017protocoled.xml"_qs, {{u"</nfeProc>"_qs, QString()}});
  EXPECT_FALSE(atualiza.ProcessaXML(sQuebrado, false));
  EXPECT_FALSE(LinhasDoLog(log).join(u'\n').contains(u" OK."_qs));
  EXPECT_EQ(Capa(30), QStringList(4, QString()));
}

} // namespace
