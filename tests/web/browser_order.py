#!/usr/bin/env python3
"""A boarder's visit in a real browser: log in, see the day's meal with its allergens, order it
for next week, see the account change, open the payment page and read its QR code back with
zbarimg, change the password, log out and in again with the new one; screenshots of the month and
the payment page at 360 and 1280 pixels and of the password form. Headless Chromium through
WebDriver. Arguments: the pages' address, the day to order (yyyy-mm-dd), the screenshot folder,
the meal's name, the payment code expected for 250 Kč."""
import subprocess
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.common.exceptions import (StaleElementReferenceException,
                                        WebDriverException)
from selenium.webdriver.support.ui import WebDriverWait


def account(driver, label):
    for term in driver.find_elements(By.CSS_SELECTOR, "dl dt"):
        if term.text == label:
            return term.find_element(By.XPATH, "following-sibling::dd[1]").text
    raise AssertionError("no account line " + label)


def heading_says(driver, text):
    """Waits for the next page: a click returns before the browser has loaded it, and the old
    page's heading goes stale while the new one loads. Read through a script, so that a page
    replaced between finding the heading and reading it is one more try, whatever the driver
    calls that moment (a stale element, a detached node)."""
    def heading(d):
        try:
            return d.execute_script(
                "var h = document.querySelector('h1'); return h ? h.textContent : '';") or ""
        except WebDriverException:
            return ""
    WebDriverWait(driver, 15).until(lambda d: text in heading(d))


def main():
    base, day, shots, meal, code = sys.argv[1:6]
    month, day_of_month = day[:7], int(day[8:10])
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--lang=cs"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.set_window_size(1280, 900)
        driver.get(base + "/mesic")
        assert "přihlášení" in driver.find_element(By.TAG_NAME, "h1").text, driver.page_source
        driver.find_element(By.ID, "jmeno").send_keys("jan")
        driver.find_element(By.ID, "heslo").send_keys("tajne")
        driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
        heading_says(driver, "Objednávky –")

        driver.get(base + "/mesic?m=" + month)
        heading_says(driver, "Objednávky –")
        before = account(driver, "Objednáno")
        section = driver.find_element(By.ID, "d%d" % day_of_month)
        assert meal in section.text, section.text
        allergens = section.find_element(By.TAG_NAME, "abbr")
        assert allergens.get_attribute("title") == "1 Obiloviny obsahující lepek, 7 Mléko", \
            allergens.get_attribute("title")
        plus = None
        for button in section.find_elements(By.CSS_SELECTOR, "button[name=z]"):
            if button.get_attribute("value").startswith("%d:" % day_of_month) \
                    and button.text == "+":
                plus = button
                break
        assert plus is not None, "no order button for " + day
        plus.click()
        WebDriverWait(driver, 15, ignored_exceptions=(StaleElementReferenceException,)).until(
            lambda d: d.find_elements(By.CSS_SELECTOR, ".zprava"))
        notice = driver.find_element(By.CSS_SELECTOR, ".zprava").text
        assert notice.startswith("Uloženo:"), notice
        after = account(driver, "Objednáno")
        assert after != before, before + " → " + after

        driver.save_screenshot(shots + "/web_mesic_1280.png")
        driver.set_window_size(360, 800)
        driver.save_screenshot(shots + "/web_mesic_360.png")
        weight = len(driver.page_source.encode("utf-8"))
        assert weight < 50 * 1024, weight

        driver.find_element(By.LINK_TEXT, "Zaplatit").click()
        heading_says(driver, "Platba převodem")
        amount = driver.find_element(By.ID, "castka")
        amount.clear()
        amount.send_keys("250")
        driver.find_element(By.XPATH, "//button[text()='Změnit částku']").click()
        WebDriverWait(driver, 15, ignored_exceptions=(StaleElementReferenceException,)).until(
            lambda d: "250,00" in d.find_element(By.TAG_NAME, "dl").text)
        driver.save_screenshot(shots + "/web_platba_360.png")
        qr = driver.find_element(By.CSS_SELECTOR, "figure.qr svg")
        qr.screenshot(shots + "/web_platba_qr.png")
        read = subprocess.run(["zbarimg", "--raw", "-q", shots + "/web_platba_qr.png"],
                              capture_output=True, text=True, check=True).stdout.strip()
        assert read == code, read + " ≠ " + code
        driver.set_window_size(1280, 900)
        driver.save_screenshot(shots + "/web_platba_1280.png")
        driver.find_element(By.LINK_TEXT, "Zpět na objednávky").click()
        heading_says(driver, "Objednávky –")

        driver.find_element(By.LINK_TEXT, "Změna hesla").click()
        heading_says(driver, "Změna hesla")
        driver.find_element(By.ID, "stare").send_keys("tajne")
        driver.find_element(By.ID, "nove").send_keys("nové heslo 2026")
        driver.find_element(By.ID, "nove2").send_keys("nové heslo 2026")
        driver.save_screenshot(shots + "/web_heslo_360.png")
        driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
        heading_says(driver, "Objednávky –")
        notice = driver.find_element(By.CSS_SELECTOR, ".zprava").text
        assert notice == "Heslo bylo změněno.", notice

        driver.find_element(By.XPATH, "//button[text()='Odhlásit']").click()
        heading_says(driver, "přihlášení")
        driver.find_element(By.ID, "jmeno").send_keys("jan")
        driver.find_element(By.ID, "heslo").send_keys("nové heslo 2026")
        driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
        heading_says(driver, "Objednávky –")
        print("ok", before, "→", after)
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
