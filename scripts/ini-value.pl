#!/usr/bin/perl
# Prints a UTF-8 text as a value of a settings file in the form Qt 5 writes
# one itself, so Qt reads it back unchanged: Qt reads such files as Latin-1,
# and writes every character outside printable ASCII as "\x" and the hex
# value of its UTF-16 code unit (and so also a hex digit that follows one).
# Usage: scripts/ini-value.pl TEXT
use strict;
use warnings;

my $text = shift // die "usage: ini-value.pl TEXT\n";
# Well-formed UTF-8 only, as the program decodes names: Perl's own decoding
# would also take encoded surrogates, values above U+10FFFF and 5- and
# 6-byte forms, and its strict one refuses noncharacters the program takes.
my $wellFormed = qr/\A(?:
      [\x00-\x7F]
    | [\xC2-\xDF][\x80-\xBF]
    | \xE0[\xA0-\xBF][\x80-\xBF]
    | [\xE1-\xEC\xEE\xEF][\x80-\xBF]{2}
    | \xED[\x80-\x9F][\x80-\xBF]
    | \xF0[\x90-\xBF][\x80-\xBF]{2}
    | [\xF1-\xF3][\x80-\xBF]{3}
    | \xF4[\x80-\x8F][\x80-\xBF]{2}
)*\z/x;
$text =~ $wellFormed or die "ini-value.pl: the text is not UTF-8\n";
utf8::decode($text) or die "ini-value.pl: the text is not UTF-8\n";
# A leading "@" would mark a typed value.
$text = "\@$text" if $text =~ /^@/;

my @units;
for my $code (map { ord } split //, $text) {
    if ($code > 0xFFFF) {
        $code -= 0x10000;
        push @units, 0xD800 + ($code >> 10), 0xDC00 + ($code & 0x3FF);
    } else {
        push @units, $code;
    }
}

my ($value, $escapeNextHexDigit, $needsQuotes) = ('', 0, 0);
for my $unit (@units) {
    my $char = chr $unit;
    $needsQuotes = 1 if $char =~ /[;,=]/;
    if ($escapeNextHexDigit && $char =~ /[0-9a-fA-F]/) {
        $value .= sprintf '\\x%x', $unit;
        next;
    }
    $escapeNextHexDigit = 0;
    if ($char eq '"' || $char eq '\\') {
        $value .= "\\$char";
    } elsif ($unit <= 0x1F || $unit >= 0x7F) {
        $value .= sprintf '\\x%x', $unit;
        $escapeNextHexDigit = 1;
    } else {
        $value .= $char;
    }
}
$value = "\"$value\"" if $needsQuotes || $value =~ /^ | $/;
print $value;
