object Latin: TForm
  Caption = 'Café – 10 €'
  object Résumé: TLabel
    Caption = 'Naïve'
  end
end
