$f header_medium $c 1 Brevantine Tolva
$f body_medium
$f ingame_small Gra o oddziałach abordażowych i złych długach
$f body_medium
$f header_medium Projekt i programowanie
$f body_medium $c 2 Kierownictwo
Załoga Tolvy
Systemy
Ta sama załoga jeszcze raz
$c 1
$f header_medium Grafika
$f body_medium Płaskie kolory, zrobione przez program
$p console $f header_medium Wydanie na konsole
$f body_medium Partnerzy konsolowi
$p any $f header_medium $a w Podziękowania
$f body_medium $a w Wszystkim, którzy grali we wczesne wersje
$a c $f body_medium
$f ingame_small Dziękujemy za grę
